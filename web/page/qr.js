// A QR code of a text (a link), drawn as an SVG picture that scales without
// blurring: on a projector for the class, or on a pupil's tablet.

import qrcode from './qrcode/qrcode.mjs';

const QUIET_MODULES = 4; // the white border a scanner needs around the code
const SVG = 'http://www.w3.org/2000/svg';

// The code's modules: `size` × `size`, dark(row, column) true for black.
export function qrModules(text, correction = 'M') {
  const code = qrcode(0, correction); // 0: the smallest version the text fits
  // The encoder takes one byte per character: hand it the text's UTF-8.
  code.addData(String.fromCharCode(...new TextEncoder().encode(text)), 'Byte');
  code.make();
  const size = code.getModuleCount();
  return { size, dark: (row, column) => code.isDark(row, column) };
}

// An <svg> of the code, `label` its name for screen readers.
export function qrPicture(text, label) {
  const { size, dark } = qrModules(text);
  const whole = size + 2 * QUIET_MODULES;
  const svg = document.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', `0 0 ${whole} ${whole}`);
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', label);
  svg.setAttribute('shape-rendering', 'crispEdges');
  svg.classList.add('qr');
  const background = document.createElementNS(SVG, 'rect');
  background.setAttribute('width', whole);
  background.setAttribute('height', whole);
  background.setAttribute('fill', '#fff');
  let path = '';
  for (let row = 0; row < size; row++) {
    for (let column = 0; column < size; column++) {
      if (dark(row, column)) path += `M${column + QUIET_MODULES} ${row + QUIET_MODULES}h1v1h-1z`;
    }
  }
  const modules = document.createElementNS(SVG, 'path');
  modules.setAttribute('d', path);
  modules.setAttribute('fill', '#000');
  svg.append(background, modules);
  return svg;
}
