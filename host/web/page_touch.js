// SPDX-License-Identifier: MIT
// Keys of the page's own for a touch screen: the keys the programs use, those of the program that
// runs first, and one that brings up the device's keyboard for typing (a DOS command, a file
// name). A swipe on the screen scrolls an article or a picture as the arrow keys do.
import {typeKey} from './page_keys.js';

const row = document.getElementById('touch-keys');
const box = document.getElementById('screen-box');
const deviceKeys = document.getElementById('device-keys');

// label, KeyboardEvent code, character
const kKeys = {
  Space: ['Space', 'Space', 32], Enter: ['Enter', 'Enter', 0], Esc: ['Esc', 'Escape', 0],
  Up: ['↑', 'ArrowUp', 0], Down: ['↓', 'ArrowDown', 0], Left: ['←', 'ArrowLeft', 0], Right: ['→', 'ArrowRight', 0],
  PgUp: ['PgUp', 'PageUp', 0], PgDn: ['PgDn', 'PageDown', 0], Home: ['Home', 'Home', 0], End: ['End', 'End', 0],
  F1: ['F1', 'F1', 0], F2: ['F2', 'F2', 0], F3: ['F3', 'F3', 0],
  Plus: ['+', '', 43], Minus: ['-', 'Minus', 45],
};
for (let d = 0; d <= 9; d++) kKeys[String(d)] = [String(d), 'Digit' + d, 48 + d];
for (const letter of 'GZLSVPIRHC') kKeys[letter] = [letter, 'Key' + letter, letter.toLowerCase().charCodeAt(0)];

const kDigits = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'];
const kPager = ['Up', 'Down', 'PgUp', 'PgDn', 'Home', 'End', 'Enter', 'Esc', 'Left', 'Right'];
const kViewer = ['Enter', 'Esc', 'Up', 'Down', 'PgUp', 'PgDn', 'Plus', 'Minus', 'G', 'Z', 'L', 'S', 'V', 'P', 'I', 'R',
  'H', 'C'];
const kEveryKey = ['Space', 'Enter', 'Esc', 'Up', 'Down', 'Left', 'Right', 'PgUp', 'PgDn', 'Home', 'End', 'F1', 'F2',
  'F3', ...kDigits, ...kViewer];

// The keys of each program first (by its DOS name), then the rest.
const kFirst = [
  [/^BOOT/, ['Space', ...kDigits, 'Enter', 'Esc']],
  [/^SGZ3[459]|^KEPEK/, kPager],
  [/^PIXO|^SGZ31/, kViewer],
  [/COMMAND/, ['Type', 'Enter', 'Esc', 'Up', 'Down']],
];

const touch = {machine: null, shownFor: null, swipeY: null};

export function touchWanted(params) {
  if (params.get('touch') === '1') return true;
  if (params.get('touch') === '0') return false;
  return (window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
}

export function initTouch(machine) {
  touch.machine = machine;
  document.body.classList.add('touch');
  row.hidden = false;
  row.addEventListener('click', onKeyTap);
  deviceKeys.addEventListener('input', onDeviceInput);
  deviceKeys.addEventListener('keydown', onDeviceKey);
  box.addEventListener('touchstart', onTouchStart, {passive: true});
  box.addEventListener('touchmove', onTouchMove, {passive: false});
  box.addEventListener('touchend', () => (touch.swipeY = null));
  arrange();
}

// The row for the program that runs now; called when the machine gives the page its turn.
export function arrange() {
  if (!touch.machine) return;
  const name = touch.machine._web_running() ? touch.machine.UTF8ToString(touch.machine._web_program()) : '';
  if (name === touch.shownFor) return;
  touch.shownFor = name;
  const first = (kFirst.find(([pattern]) => pattern.test(name.toUpperCase())) || [null, ['Space', 'Enter', 'Esc']])[1];
  const order = [...new Set([...first, 'Type', ...kEveryKey])];
  row.dataset.program = name;
  row.textContent = '';
  for (const key of order) row.appendChild(keyButton(key));
}

function keyButton(key) {
  const button = document.createElement('button');
  button.type = 'button';
  button.dataset.key = key;
  if (key === 'Type') {
    button.textContent = '⌨ Type';
    button.title = 'The device\'s keyboard';
    button.className = 'wide';
  } else {
    button.textContent = kKeys[key][0];
    if (key === 'Space' || key === 'Enter') button.className = 'wide';
  }
  return button;
}

function onKeyTap(event) {
  const button = event.target.closest('button');
  if (!button) return;
  const key = button.dataset.key;
  if (key === 'Type') {
    deviceKeys.value = '';
    deviceKeys.focus();
    return;
  }
  const [, code, character] = kKeys[key];
  typeKey(code, character);
}

// What the device's keyboard types: the characters through input events (a phone's keyboard
// gives no key codes), Enter, Backspace and Esc through their keys.
function onDeviceInput() {
  for (const c of Array.from(deviceKeys.value)) typeKey(c === ' ' ? 'Space' : '', c.codePointAt(0));
  deviceKeys.value = '';
}

function onDeviceKey(event) {
  const named = {Enter: 'Enter', Backspace: 'Backspace', Escape: 'Escape'}[event.key];
  if (!named) return;
  event.preventDefault();
  typeKey(named, 0);
}

// Each 24 CSS pixels of a vertical swipe: one arrow key (the finger going up moves the text up).
const kSwipeStep = 24;

function onTouchStart(event) {
  touch.swipeY = event.touches.length === 1 ? event.touches[0].clientY : null;
}

function onTouchMove(event) {
  if (touch.swipeY === null || event.touches.length !== 1) return;
  event.preventDefault();
  const y = event.touches[0].clientY;
  while (Math.abs(y - touch.swipeY) >= kSwipeStep) {
    const up = y < touch.swipeY;
    typeKey(up ? 'ArrowDown' : 'ArrowUp', 0);
    touch.swipeY += up ? -kSwipeStep : kSwipeStep;
  }
}
