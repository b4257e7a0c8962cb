// SPDX-License-Identifier: MIT
// The page's front end: what the window does, in a browser. The machine itself (bh05.js and
// bh05.wasm) runs on this thread and gives the page its turn where it waits; the modules beside
// this one draw (page_screen.js), type (page_keys.js, page_touch.js), sound (page_sound.js), keep
// files (page_files.js, page_printer.js, page_recording.js) and tell what happens (page_status.js).
// This one starts runs of the launcher and wires the page's controls.
import {initFiles, kDisk, kOutput, kOwn, lookForWrittenFiles, offer, takeOwnFiles} from './page_files.js';
import {initKeys, releaseKeys} from './page_keys.js';
import {endJob, initPrinter} from './page_printer.js';
import {initRecording, recordingUnderWay, toggleRecording} from './page_recording.js';
import {framesDrawn, initScreen, pictureSize, present, screenshotBlob} from './page_screen.js';
import {soundAvailable, soundState, startAudio} from './page_sound.js';
import {kKeysHint, kTouchHint, say, sayEnded} from './page_status.js';
import {arrange, initTouch, touchWanted} from './page_touch.js';

const params = new URLSearchParams(location.search);
const box = document.getElementById('screen-box');
const kPrinter = kOutput + '/printer.txt';

const page = {
  machine: null,
  touch: false,
  pendingRun: null,
  messages: [],   // the launcher's own lines on its error output during this run ("pc: ...")
  captures: 0,
};

// ---- Runs of the launcher ------------------------------------------------------------------

// The launcher's words from the page's address: program (a command line; the issue, as `./run`
// starts it, unless told), adapter, clock, keys (a key tape's text), frames=log, as `pc` takes
// them. The issue ends at the DOS prompt of C:, as `./run`'s does.
function launcherWords(operands) {
  const words = ['--drive=C:' + kDisk, '--drive=D:' + kOwn, '--printer=' + kPrinter];
  for (const name of ['adapter', 'clock']) {
    if (params.get(name)) words.push('--' + name + '=' + params.get(name));
  }
  // frames=log: the launcher's event log with every new frame, in /output/events.log.
  if (params.get('frames') === 'log') words.push('--frames=log', '--log=' + kOutput + '/events.log');
  const keys = params.get('keys');
  if (keys !== null && operands === null) {
    page.machine.FS.writeFile('/page/tape.keys', keys);
    words.push('--keys=/page/tape.keys');
  }
  if (operands !== null) return words.concat(operands);
  // An empty program is the DOS prompt, as `pc` alone.
  if (params.has('program')) return words.concat(params.get('program').split(/\s+/).filter((w) => w !== ''));
  return words.concat(['--after=prompt', 'boot']);
}

function run(operands) {
  const m = page.machine;
  if (m._web_running()) {
    page.pendingRun = operands;
    m._web_quit(0);
    return;
  }
  m.FS.chdir(kDisk);
  // Pictures of today taken since the last run become GIF87a now, while no program runs.
  if (window.BhPictures) window.BhPictures.makePending(m);
  const words = launcherWords(operands);
  Module.exitCode = null;
  page.messages = [];
  m._web_offer_sound(soundAvailable() ? 1 : 0);
  Module.runStarted = performance.now();
  const done = m.ccall('web_run', 'number', ['string'], [words.join('\n')], {async: true});
  Promise.resolve(done).then((code) => ended(code));
}

function ended(code) {
  Module.exitCode = code;
  lookForWrittenFiles();
  endJob();
  if (page.pendingRun !== null) {
    const next = page.pendingRun;
    page.pendingRun = null;
    run(next);
    return;
  }
  sayEnded(code, page.messages);
  arrange();
}

function startIssue() {
  say('The issue runs. ' + (page.touch ? kTouchHint : kKeysHint));
  run(null);
}

function noteError(text) {
  console.warn(text);
  // The launcher's line for a picture handed over goes to the status line.
  if (window.BhPictures) window.BhPictures.said(text, say);
  if (/^pc: /.test(text) && page.messages.length < 3) page.messages.push(text);
}

// ---- The page's controls -------------------------------------------------------------------

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (box.requestFullscreen) {
    box.requestFullscreen().then(() => {
      box.focus();
      // In fullscreen the page may take even the keys the browser keeps for itself.
      if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
    }).catch(() => {});
  }
}

async function screenshot() {
  const blob = await screenshotBlob();
  if (!blob) return;
  const name = 'bh05_shot_' + String(++page.captures).padStart(4, '0') + '.png';
  offer({key: 'screenshot:' + name, name, bytes: new Uint8Array(await blob.arrayBuffer()), type: 'image/png',
    start: true});
}

// A person's own files go to drive D:, and the viewer (a picture, or a slide show script with its
// "@"), or the player (anything else) shows the first of them: the program running now is ended
// for it. The launcher hands the page's path on as its DOS name on D:.
async function takeFiles(fileList) {
  const first = await takeOwnFiles(fileList, params.get('convert'), say);
  if (first === null) return;
  const name = first.path.split('/').pop();
  say('Showing ' + name + ' from drive D:');
  if (first.picture || /\.gif$/i.test(name)) run(['pixo', first.path]);
  else if (/\.sld$/i.test(name)) run(['pixo', '@' + first.path]);
  else run(['animplay', first.path]);
}

function onDrop(event) {
  event.preventDefault();
  document.body.classList.remove('dropping');
  if (event.dataTransfer && event.dataTransfer.files.length > 0) takeFiles(event.dataTransfer.files);
}

function wireControls() {
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dropping');
  });
  window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
  window.addEventListener('drop', onDrop);
  document.getElementById('open-files').addEventListener('change', (e) => takeFiles(e.target.files));
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  document.getElementById('screenshot').addEventListener('click', screenshot);
  document.getElementById('restart').addEventListener('click', startIssue);
  document.getElementById('keys-back').addEventListener('click', releaseKeys);
}

// The numbers the kept files of earlier visits already have.
function countSoFar(pattern) {
  let most = 0;
  for (const link of document.querySelectorAll('#downloads a')) {
    const match = pattern.exec(link.download);
    if (match) most = Math.max(most, Number(match[1]));
  }
  return most;
}

async function start() {
  const m = page.machine = Module;
  for (const folder of [kOwn, kOutput, '/page']) {
    if (!m.FS.analyzePath(folder).exists) m.FS.mkdir(folder);
  }
  initScreen(m, params.get('scale') === '1');
  initKeys(m, {fullscreen: toggleFullscreen, screenshot, record: toggleRecording, keyTyped: () => startAudio(m)});
  await initFiles(m, (path) => path === kPrinter || recordingUnderWay(path));
  initPrinter(m, kPrinter, countSoFar(/^printout_(\d+)\.txt$/));
  initRecording(m, countSoFar(/^bh05_(\d+)\.gif$/));
  page.captures = countSoFar(/^bh05_shot_(\d+)\.png$/);
  wireControls();
  page.touch = touchWanted(params);
  if (page.touch) initTouch(m);
  box.focus();
  Module.pageReady = performance.now();
  startIssue();
}

// What the tests and the benchmark read.
function pageState() {
  const size = pictureSize();
  return {
    running: page.machine ? page.machine._web_running() !== 0 : false,
    exitCode: Module.exitCode,
    framesDrawn: framesDrawn(),
    width: size.width,
    height: size.height,
    ...soundState(),
  };
}

window.Module = {
  noInitialRun: true,
  print: (text) => console.log(text),
  printErr: noteError,
  onRuntimeInitialized: () => {
    start().catch((e) => say('The page could not start: ' + e));
  },
  onMachineYield: () => {
    present(false);
    arrange();
  },
  onProgramEnd: () => present(true),
  presentNow: () => present(true),
  pageState,
  exitCode: null,
};

const program = document.createElement('script');
program.src = new URL('bh05.js', import.meta.url).href;
program.onerror = () => say('The issue\'s program (bh05.js) could not be loaded.');
document.body.appendChild(program);
