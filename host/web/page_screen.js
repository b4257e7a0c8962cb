// SPDX-License-Identifier: MIT
// The machine's picture on the canvas. The canvas holds the picture enlarged by whole factors with
// hard edges (as the window's first step); the browser's compositor scales it the rest of the way
// to the monitor's 4:3 shape, smoothed, so the main thread only copies the rows that changed. At
// scale=1 the canvas is the picture pixel for pixel (the tests compare it).
import {showText} from './page_text.js';

const box = document.getElementById('screen-box');
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d');
const native = document.createElement('canvas');  // the picture at its own size
const nativeContext = native.getContext('2d');

const screen = {
  machine: null,
  nativeScale: false,
  width: 0, height: 0, border: -1,
  factors: {x: 1, y: 1},
  placedFor: '',
  framesDrawn: 0,
  blinkTimer: null,
};

export function initScreen(machine, nativeScale) {
  screen.machine = machine;
  screen.nativeScale = nativeScale;
  window.addEventListener('resize', () => place(true));
  document.addEventListener('fullscreenchange', () => place(true));
}

export function framesDrawn() {
  return screen.framesDrawn;
}

export function pictureSize() {
  return {width: screen.width, height: screen.height};
}

export function readFrame(pointer) {
  const m = screen.machine, h32 = m.HEAP32, base = pointer >> 2;
  return {
    width: h32[base], height: h32[base + 1], textMode: h32[base + 2] !== 0,
    border: m.HEAPU32[base + 3], rgba: m.HEAPU32[base + 4],
    firstRow: h32[base + 5], endRow: h32[base + 6],
  };
}

function cssColour(rgb) {
  return '#' + rgb.toString(16).padStart(6, '0');
}

// The canvas's size and its place in the box, for this picture size and box; true when the
// canvas was resized (which clears it).
function place(repaint) {
  const m = screen.machine;
  if (screen.width === 0) return false;
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(1, Math.round(box.clientWidth * ratio)), h = Math.max(1, Math.round(box.clientHeight * ratio));
  const key = [w, h, screen.width, screen.height].join(' ');
  if (key === screen.placedFor) return false;
  screen.placedFor = key;
  let cw = screen.width, ch = screen.height;
  if (screen.nativeScale) {
    canvas.className = 'native';
    Object.assign(canvas.style, {left: '0', top: '0', width: cw + 'px', height: ch + 'px'});
    screen.factors = {x: 1, y: 1};
  } else {
    const p = m._web_layout(w, h, screen.width, screen.height) >> 2, v = m.HEAP32;
    screen.factors = {x: v[p + 4], y: v[p + 5]};
    cw *= screen.factors.x;
    ch *= screen.factors.y;
    canvas.className = '';
    Object.assign(canvas.style, {
      left: v[p] / ratio + 'px', top: v[p + 1] / ratio + 'px', width: v[p + 2] / ratio + 'px',
      height: v[p + 3] / ratio + 'px',
    });
  }
  const resized = canvas.width !== cw || canvas.height !== ch;
  if (resized) {
    canvas.width = cw;
    canvas.height = ch;
  }
  if ((resized || repaint === true) && native.width > 0) copyRows(0, screen.height);
  return resized;
}

// Rows [first, end) of the native picture onto the canvas, enlarged by the whole factors.
function copyRows(first, end) {
  const f = screen.factors;
  context.imageSmoothingEnabled = false;
  context.drawImage(native, 0, first, screen.width, end - first, 0, first * f.y, screen.width * f.x, (end - first) * f.y);
}

// Draws the machine's picture when it changed (or `force`), and mirrors a text screen.
export function present(force) {
  const m = screen.machine;
  if (!m) return;
  const pointer = m._web_frame(force ? 1 : 0);
  if (pointer !== 0) {
    const f = readFrame(pointer);
    if (f.width > 0 && f.height > 0) drawFrame(f);
    showText(m.UTF8ToString(m._web_text()));
  }
  scheduleBlink();
}

function drawFrame(f) {
  const m = screen.machine;
  if (native.width !== f.width || native.height !== f.height) {
    native.width = f.width;
    native.height = f.height;
  }
  screen.width = f.width;
  screen.height = f.height;
  if (f.border !== screen.border) {
    screen.border = f.border;
    box.style.background = cssColour(f.border);
  }
  const resized = place(false);
  if (f.endRow > f.firstRow) {
    const rowBytes = f.width * 4;
    const bytes = m.HEAPU8.slice(f.rgba + f.firstRow * rowBytes, f.rgba + f.endRow * rowBytes);
    const rows = new ImageData(new Uint8ClampedArray(bytes.buffer), f.width, f.endRow - f.firstRow);
    nativeContext.putImageData(rows, 0, f.firstRow);
    if (screen.factors.x === 1 && screen.factors.y === 1) context.putImageData(rows, 0, f.firstRow);
    else copyRows(resized ? 0 : f.firstRow, resized ? f.height : f.endRow);
  } else if (resized) {
    copyRows(0, f.height);
  }
  screen.framesDrawn++;
  if (Module.firstFrameAt === undefined) Module.firstFrameAt = performance.now();
  Module.lastFrameAt = performance.now();
}

// A blinking cursor or attribute moves without the program: look again when it is due.
function scheduleBlink() {
  if (screen.blinkTimer !== null) return;
  const ms = screen.machine._web_next_blink_ms();
  if (ms < 0) return;
  screen.blinkTimer = setTimeout(() => {
    screen.blinkTimer = null;
    present(false);
  }, Math.max(10, Math.min(ms + 1, 250)));
}

// A place on the canvas as fractions of the picture's width and height.
export function picturePlace(clientX, clientY) {
  const r = canvas.getBoundingClientRect();
  return {fx: (clientX - r.left) / r.width, fy: (clientY - r.top) / r.height};
}

// The picture as the window's screenshot has it (the monitor's 4:3 shape), as a PNG blob.
export function screenshotBlob() {
  const m = screen.machine;
  const pointer = m._web_screenshot();
  if (pointer === 0) return Promise.resolve(null);
  const f = readFrame(pointer);
  const shot = document.createElement('canvas');
  shot.width = f.width;
  shot.height = f.height;
  const bytes = m.HEAPU8.slice(f.rgba, f.rgba + f.width * f.height * 4);
  shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), f.width, f.height), 0, 0);
  return new Promise((resolve) => shot.toBlob(resolve, 'image/png'));
}
