// The program's module, fetched and compiled once per page load and used for
// every run: an open page keeps running the version it was loaded with,
// whatever the server or the service worker holds meanwhile.

import createMulbo from './mulbo.js';

const wasmAddress = new URL('mulbo.wasm', import.meta.url);

async function compileProgram() {
  const response = await fetch(wasmAddress, { credentials: 'same-origin' });
  if (!response.ok) throw new Error(`${wasmAddress} gave ${response.status}`);
  const copy = response.clone();
  try {
    return await WebAssembly.compileStreaming(response);
  } catch {
    // A server that does not call it application/wasm.
    return WebAssembly.compile(await copy.arrayBuffer());
  }
}

// Started as the page loads, with the page's own files; tried again at the
// next run only when it failed.
let compiled = compileProgram();

// One run of the program with `settings` (Module's), as createMulbo runs it.
export async function startProgram(settings) {
  const module = await compiled.catch(() => (compiled = compileProgram()));
  let failed;
  const instantiation = new Promise((resolve, reject) => { failed = reject; });
  const run = createMulbo({
    ...settings,
    instantiateWasm(imports, receiveInstance) {
      WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module), failed);
      return {};
    },
  });
  return Promise.race([run, instantiation]);
}
