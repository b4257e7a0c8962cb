// SPDX-License-Identifier: MIT
// Keys and the mouse. Keys go to the machine only while the screen has the focus (or is
// fullscreen): Ctrl+F10 gives the focus back to the page, where Tab, Enter, Ctrl+C and the rest
// work as in any page. The touch keys and the device keyboard type through typeKey.
import {picturePlace} from './page_screen.js';
import {say} from './page_status.js';

const box = document.getElementById('screen-box');
const canvas = document.getElementById('screen');

// What the machine's key call answers (web_key).
const kNotTheMachines = 0, kFullscreen = 3, kScreenshot = 4, kRecord = 5, kRelease = 7;

const keys = {machine: null, actions: null, codeBuffer: 0};

export function initKeys(machine, actions) {
  keys.machine = machine;
  keys.actions = actions;
  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);
  canvas.addEventListener('mousemove', onMouseMove);
  canvas.addEventListener('mousedown', (e) => onMouseButton(e, true));
  canvas.addEventListener('mouseup', (e) => onMouseButton(e, false));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
}

export function screenHasKeys() {
  return document.activeElement === box || document.fullscreenElement === box;
}

// A key of the machine's, by its KeyboardEvent code and character; the web_key answer.
export function typeKey(code, character, m = {}) {
  const machine = keys.machine;
  if (!machine || !machine._web_running()) return kNotTheMachines;
  keys.actions.keyTyped();
  if (keys.codeBuffer === 0) keys.codeBuffer = machine._malloc(64);
  machine.stringToUTF8(code || '', keys.codeBuffer, 64);
  const result = machine._web_key(keys.codeBuffer, character, m.shift ? 1 : 0, m.ctrl ? 1 : 0, m.alt ? 1 : 0,
                                  m.altGraph ? 1 : 0, m.numLock ? 1 : 0);
  if (result === kFullscreen) keys.actions.fullscreen();
  else if (result === kScreenshot) keys.actions.screenshot();
  else if (result === kRecord) keys.actions.record();
  else if (result === kRelease) releaseKeys();
  return result;
}

// The keys go back to the page: its first control has the focus, and Tab goes on from there.
export function releaseKeys() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  document.getElementById('fullscreen').focus();
  say('The keys are the page\'s now: Tab moves through its controls; a click on the screen gives them to the PC again.');
}

function keyCharacter(event) {
  const chars = Array.from(event.key);
  return chars.length === 1 ? chars[0].codePointAt(0) : 0;
}

function onKeyDown(event) {
  if (!screenHasKeys()) return;
  const m = {
    shift: event.shiftKey, ctrl: event.ctrlKey, alt: event.altKey,
    altGraph: event.getModifierState && event.getModifierState('AltGraph'),
    numLock: event.getModifierState && event.getModifierState('NumLock'),
  };
  const result = typeKey(event.code, keyCharacter(event), m);
  // Alt alone would open the browser's menu; F10 and the rest would be the browser's own.
  if (result !== kNotTheMachines || event.key === 'Alt' || /^F\d+$/.test(event.code)) event.preventDefault();
}

function onKeyUp(event) {
  if (screenHasKeys() && event.key === 'Alt') event.preventDefault();
}

function onMouseMove(event) {
  const machine = keys.machine;
  if (!machine) return;
  const p = picturePlace(event.clientX, event.clientY);
  machine._web_mouse_move(p.fx, p.fy);
}

function onMouseButton(event, pressed) {
  const machine = keys.machine;
  if (!machine) return;
  const button = event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
  if (button < 0) return;
  if (pressed) {
    box.focus();
    keys.actions.keyTyped();
  }
  onMouseMove(event);
  machine._web_mouse_button(button, pressed ? 1 : 0);
  event.preventDefault();
}
