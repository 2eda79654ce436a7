// A static file server for the tests, on 127.0.0.1 and a free port: prints
// the port on its first line, then serves the site until it is stopped.
// Like a real host it lets the browser keep each file for a while
// (Cache-Control: max-age) and answers a request that names the time of
// its copy (If-Modified-Since) with 304 when the file is no newer.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const site = process.argv[2];
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

const server = createServer(async (request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  const file = join(site, path.endsWith('/') ? `${path}index.html` : path);
  if (!file.startsWith(site)) {
    response.writeHead(403).end();
    return;
  }
  try {
    const modified = new Date((await stat(file)).mtime.toUTCString());
    const headers = {
      'Content-Type': types[extname(file)] ?? 'application/octet-stream',
      'Last-Modified': modified.toUTCString(),
      'Cache-Control': 'max-age=600',
    };
    const since = Date.parse(request.headers['if-modified-since'] ?? '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      response.writeHead(304, headers).end();
      return;
    }
    const body = await readFile(file);
    response.writeHead(200, headers);
    response.end(body);
  } catch {
    response.writeHead(404).end();
  }
});
server.listen(0, '127.0.0.1', () => console.log(server.address().port));
