// SPDX-License-Identifier: MIT
// Recording the screen to an animated GIF. The recorder starts and finishes its file at the
// program's next safe point; the button names what a press will do, and the file is offered once
// the recorder has finished it, never while it is still being written.
import {kOutput, offerFile} from './page_files.js';
import {say} from './page_status.js';

const button = document.getElementById('record');

const recording = {machine: null, path: null, phase: 'off', count: 0, poll: null};

export function initRecording(machine, countSoFar) {
  recording.machine = machine;
  recording.count = countSoFar;
  button.addEventListener('click', toggleRecording);
  label();
}

// Whether `path` is a recording still being written.
export function recordingUnderWay(path) {
  return recording.path !== null && path === recording.path;
}

function label() {
  const words = {off: 'Record the screen', starting: 'Stop recording', on: 'Stop recording',
    finishing: 'Finishing the recording…'};
  button.textContent = words[recording.phase];
  button.classList.toggle('on', recording.phase === 'starting' || recording.phase === 'on');
  button.disabled = recording.phase === 'finishing';
}

function withString(text, use) {
  const m = recording.machine;
  const size = m.lengthBytesUTF8(text) + 1;
  const p = m._malloc(size);
  m.stringToUTF8(text, p, size);
  try {
    return use(p);
  } finally {
    m._free(p);
  }
}

export function toggleRecording() {
  const m = recording.machine;
  if (!m || !m._web_running() || recording.phase === 'finishing') return;
  if (recording.phase === 'off') {
    recording.path = kOutput + '/bh05_' + String(++recording.count).padStart(4, '0') + '.gif';
    recording.phase = 'starting';
    say('Recording the screen to ' + recording.path.split('/').pop() + '.');
  } else {
    recording.phase = 'finishing';
  }
  withString(recording.path, (p) => m._web_toggle_recording(p));
  label();
  watch();
}

// Follows the recorder: started, then finished (or the machine ended, which finishes it too).
function watch() {
  if (recording.poll !== null) return;
  recording.poll = setInterval(() => {
    const m = recording.machine;
    const on = m._web_recording() !== 0;
    if (recording.phase === 'starting' && on) {
      recording.phase = 'on';
      label();
    } else if ((recording.phase === 'finishing' || recording.phase === 'on') && !on) {
      finished();
    } else if (recording.phase === 'starting' && !m._web_running()) {
      finished();
    }
  }, 100);
}

function finished() {
  clearInterval(recording.poll);
  recording.poll = null;
  const path = recording.path;
  recording.path = null;
  recording.phase = 'off';
  label();
  const fs = recording.machine.FS;
  if (fs.analyzePath(path).exists && fs.stat(path).size > 0) {
    offerFile(path, true);
    say('The recording ' + path.split('/').pop() + ' is whole: it is in the list of files.');
  }
}
