// SPDX-License-Identifier: MIT
// The page's front end: what the window does, in a browser. It draws the machine's picture on a
// canvas (whole factors first, then smoothed to the monitor's 4:3 shape, as the window does),
// mirrors a text screen into an element, types keys and moves the mouse into the machine, plays
// its sound through Web Audio, and offers what the programs write as downloads. The machine itself
// (bh05.js/bh05.wasm) runs on this thread and gives the page its turn where it waits.
'use strict';

(function () {
  const params = new URLSearchParams(location.search);
  const box = document.getElementById('screen-box');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const textScreen = document.getElementById('text-screen');
  const statusLine = document.getElementById('status');
  const downloads = document.getElementById('downloads');
  const recordButton = document.getElementById('record');

  // At scale=1 the canvas is the machine's picture pixel for pixel (the tests compare it).
  const nativeScale = params.get('scale') === '1';
  const native = document.createElement('canvas');  // the picture at its own size
  const nativeContext = native.getContext('2d');
  const wide = document.createElement('canvas');  // enlarged by whole factors
  const wideContext = wide.getContext('2d');

  const kDisk = '/disk';        // drive C:, the disk
  const kOwn = '/mine';         // drive D:, the person's own pictures and animations
  const kOutput = '/output';    // the printer's file, screen recordings
  const kPrinter = kOutput + '/printer.txt';

  let machine = null;           // the compiled module once it is ready
  let lastText = null;
  let frameWidth = 0, frameHeight = 0, border = 0;
  let framesDrawn = 0;
  let audio = null;
  let recordingPath = null;
  let nextCapture = 1;
  let blinkTimer = null;
  const known = new Map();      // path -> modification time of the files offered or preloaded
  const offered = new Map();    // path -> the list item offering it

  function say(text) {
    statusLine.textContent = text;
  }

  // ---- Drawing -------------------------------------------------------------------------------

  function readFrame(pointer) {
    const h32 = machine.HEAP32, base = pointer >> 2;
    return {
      width: h32[base], height: h32[base + 1], textMode: h32[base + 2] !== 0,
      border: machine.HEAPU32[base + 3], rgba: machine.HEAPU32[base + 4],
      firstRow: h32[base + 5], endRow: h32[base + 6],
    };
  }

  function cssColour(rgb) {
    return '#' + rgb.toString(16).padStart(6, '0');
  }

  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(box.clientWidth * ratio));
    const h = Math.max(1, Math.round(box.clientHeight * ratio));
    const p = machine._web_layout(w, h, frameWidth, frameHeight) >> 2;
    const v = machine.HEAP32;
    return {w, h, ratio, x: v[p], y: v[p + 1], rw: v[p + 2], rh: v[p + 3], fx: v[p + 4], fy: v[p + 5]};
  }

  // Draws rows [first, end) of the picture (all of it without them) onto the canvas.
  function paint(first, end) {
    if (frameWidth === 0) return;
    const whole = first === undefined;
    if (whole) {
      first = 0;
      end = frameHeight;
    }
    if (nativeScale) {
      if (canvas.width !== frameWidth || canvas.height !== frameHeight) {
        canvas.width = frameWidth;
        canvas.height = frameHeight;
      }
      canvas.className = 'native';
      canvas.style.width = frameWidth + 'px';
      canvas.style.height = frameHeight + 'px';
      context.drawImage(native, 0, first, frameWidth, end - first, 0, first, frameWidth, end - first);
      return;
    }
    const l = layout();
    if (canvas.width !== l.w || canvas.height !== l.h || wide.width !== frameWidth * l.fx ||
        wide.height !== frameHeight * l.fy) {
      canvas.width = l.w;
      canvas.height = l.h;
      if (!whole) {
        paint();
        return;
      }
    }
    canvas.style.width = l.w / l.ratio + 'px';
    canvas.style.height = l.h / l.ratio + 'px';
    // Sharp bilinear: whole factors with hard edges, then only what remains smoothed.
    if (wide.width !== frameWidth * l.fx || wide.height !== frameHeight * l.fy) {
      wide.width = frameWidth * l.fx;
      wide.height = frameHeight * l.fy;
    }
    wideContext.imageSmoothingEnabled = false;
    wideContext.drawImage(native, 0, first, frameWidth, end - first, 0, first * l.fy, wide.width, (end - first) * l.fy);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = 'low';
    if (whole) {
      context.fillStyle = cssColour(border);
      context.fillRect(0, 0, l.w, l.h);
      context.drawImage(wide, l.x, l.y, l.rw, l.rh);
      return;
    }
    // Only the band's rows: smoothed from a little more of the enlarged picture than they take,
    // and clipped to their own rows, so they come out as a whole drawing would have them.
    const down = l.rh / wide.height;
    const from = Math.max(0, first * l.fy - 2), to = Math.min(wide.height, end * l.fy + 2);
    const top = Math.floor(l.y + first * l.fy * down), bottom = Math.ceil(l.y + end * l.fy * down);
    context.save();
    context.beginPath();
    context.rect(l.x, top, l.rw, bottom - top);
    context.clip();
    context.drawImage(wide, 0, from, wide.width, to - from, l.x, l.y + from * down, l.rw, (to - from) * down);
    context.restore();
  }

  // Draws the machine's picture when it changed (or `force`), and mirrors a text screen.
  function present(force) {
    if (!machine) return;
    const pointer = machine._web_frame(force ? 1 : 0);
    if (pointer !== 0) {
      const f = readFrame(pointer);
      if (f.width > 0 && f.height > 0) {
        if (native.width !== f.width || native.height !== f.height) {
          native.width = f.width;
          native.height = f.height;
        }
        // The native canvas always holds the whole picture: a new size or border repaints all.
        const whole = f.width !== frameWidth || f.height !== frameHeight || f.border !== border ||
                      (f.firstRow === 0 && f.endRow === f.height);
        frameWidth = f.width;
        frameHeight = f.height;
        border = f.border;
        if (f.endRow > f.firstRow) {
          const rowBytes = f.width * 4;
          const bytes = machine.HEAPU8.slice(f.rgba + f.firstRow * rowBytes, f.rgba + f.endRow * rowBytes);
          const rows = new ImageData(new Uint8ClampedArray(bytes.buffer), f.width, f.endRow - f.firstRow);
          nativeContext.putImageData(rows, 0, f.firstRow);
          if (whole) paint();
          else paint(f.firstRow, f.endRow);
        } else if (whole) {
          paint();
        }
        framesDrawn++;
        if (Module.firstFrameAt === undefined) Module.firstFrameAt = performance.now();
        Module.lastFrameAt = performance.now();
      }
      mirrorText();
    }
    scheduleBlink();
  }

  function mirrorText() {
    const text = machine.UTF8ToString(machine._web_text());
    if (text !== lastText) {
      lastText = text;
      textScreen.textContent = text;
    }
  }

  // A blinking cursor or attribute moves without the program: look again when it is due.
  function scheduleBlink() {
    if (blinkTimer !== null) return;
    const ms = machine._web_next_blink_ms();
    if (ms < 0) return;
    blinkTimer = setTimeout(() => {
      blinkTimer = null;
      present(false);
    }, Math.max(10, Math.min(ms + 1, 250)));
  }

  // ---- Keys and the mouse ---------------------------------------------------------------------

  let codeBuffer = 0;

  function keyCharacter(event) {
    const chars = Array.from(event.key);
    return chars.length === 1 ? chars[0].codePointAt(0) : 0;
  }

  function onKeyDown(event) {
    if (!machine || !machine._web_running()) return;
    if (event.target instanceof HTMLInputElement) return;
    startAudio();
    if (codeBuffer === 0) codeBuffer = machine._malloc(64);
    machine.stringToUTF8(event.code || '', codeBuffer, 64);
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const numLock = event.getModifierState && event.getModifierState('NumLock');
    const result = machine._web_key(codeBuffer, keyCharacter(event), event.shiftKey ? 1 : 0, event.ctrlKey ? 1 : 0,
                                    event.altKey ? 1 : 0, altGraph ? 1 : 0, numLock ? 1 : 0);
    // Alt alone would open the browser's menu; F10 and the rest would be the browser's own.
    if (result !== 0 || event.key === 'Alt' || /^F\d+$/.test(event.code)) event.preventDefault();
    if (result === 3) toggleFullscreen();
    else if (result === 4) screenshot();
    else if (result === 5) toggleRecording();
  }

  function onKeyUp(event) {
    if (event.key === 'Alt') event.preventDefault();
  }

  function mousePlace(event) {
    const r = canvas.getBoundingClientRect();
    if (nativeScale) return {fx: (event.clientX - r.left) / r.width, fy: (event.clientY - r.top) / r.height};
    const l = layout();
    const px = (event.clientX - r.left) * l.ratio, py = (event.clientY - r.top) * l.ratio;
    return {fx: (px - l.x) / l.rw, fy: (py - l.y) / l.rh};
  }

  function onMouseMove(event) {
    if (!machine) return;
    const p = mousePlace(event);
    machine._web_mouse_move(p.fx, p.fy);
  }

  function onMouseButton(event, pressed) {
    if (!machine) return;
    const button = event.button === 0 ? 0 : event.button === 2 ? 1 : -1;
    if (button < 0) return;
    if (pressed) {
      box.focus();
      startAudio();
    }
    onMouseMove(event);
    machine._web_mouse_button(button, pressed ? 1 : 0);
    event.preventDefault();
  }

  // ---- Sound ---------------------------------------------------------------------------------

  // The BIOS beep: the timer's count 533h on the speaker, as the window sounds it.
  const kBeepHz = 896, kBeepMs = 150, kGapMs = 60;

  // Browsers let a page sound only after a key or a click: the first one starts it.
  function startAudio() {
    if (audio || !machine) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    const ctx = new Context({sampleRate: 44100});
    const frames = 2048;
    const node = ctx.createScriptProcessor(frames, 0, 2);
    const buffer = machine._malloc(frames * 4);
    audio = {ctx, node, buffer, seenBeeps: machine._web_beeps(), beepLeft: 0, beepPhase: 0, beepsQueued: 0, peak: 0};
    node.onaudioprocess = (event) => {
      const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
      const got = machine._web_pull_audio(audio.buffer, frames);
      const samples = machine.HEAP16, base = audio.buffer >> 1;
      for (let i = 0; i < frames; i++) {
        const l = i < got ? samples[base + 2 * i] / 32768 : 0;
        const r = i < got ? samples[base + 2 * i + 1] / 32768 : 0;
        left[i] = l;
        right[i] = r;
        audio.peak = Math.max(audio.peak, Math.abs(l), Math.abs(r));
      }
      addBeeps(left, right, ctx.sampleRate);
    };
    node.connect(ctx.destination);
    if (ctx.state === 'suspended') ctx.resume();
  }

  function addBeeps(left, right, rate) {
    const beeps = machine._web_beeps();
    if (beeps !== audio.seenBeeps) {
      audio.beepsQueued = Math.min(3, audio.beepsQueued + ((beeps - audio.seenBeeps) >>> 0));
      audio.seenBeeps = beeps;
    }
    const tone = Math.round(rate * kBeepMs / 1000), whole = Math.round(rate * (kBeepMs + kGapMs) / 1000);
    for (let i = 0; i < left.length; i++) {
      if (audio.beepLeft === 0) {
        if (audio.beepsQueued === 0) break;
        audio.beepsQueued--;
        audio.beepLeft = whole;
        audio.beepPhase = 0;
      }
      if (whole - audio.beepLeft < tone) {
        const high = Math.floor(audio.beepPhase * 2 * kBeepHz / rate) % 2 === 0;
        left[i] += high ? 0.2 : -0.2;
        right[i] += high ? 0.2 : -0.2;
        audio.beepPhase++;
      }
      audio.beepLeft--;
    }
  }

  // ---- Files: downloads, the person's own pictures -----------------------------------------

  function offer(path, name, blob, start) {
    const url = URL.createObjectURL(blob);
    let item = offered.get(path);
    if (!item) {
      item = document.createElement('li');
      offered.set(path, item);
      downloads.appendChild(item);
    } else {
      const old = item.querySelector('a');
      if (old) URL.revokeObjectURL(old.href);
    }
    item.textContent = '';
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    link.textContent = name;
    link.dataset.path = path;
    item.appendChild(link);
    item.appendChild(document.createTextNode(' (' + blob.size + ' bytes)'));
    if (start) link.click();
  }

  const kTypes = {png: 'image/png', gif: 'image/gif', pcx: 'image/x-pcx', txt: 'text/plain'};

  function offerFile(path, start) {
    const bytes = machine.FS.readFile(path);
    const name = path.split('/').pop();
    const type = kTypes[name.split('.').pop().toLowerCase()] || 'application/octet-stream';
    offer(path, name, new Blob([bytes], {type}), start);
    window.BhPictures.offerPng(path, name, bytes, offer, (p) => machine.FS.readFile(p));
  }

  function filesOf(folder) {
    const out = [];
    let names = [];
    try {
      names = machine.FS.readdir(folder);
    } catch (e) {
      return out;
    }
    for (const name of names) {
      // Hidden names: . and .., and the drafts of files still being written, never offered.
      if (name.startsWith('.')) continue;
      const path = folder + '/' + name;
      const stat = machine.FS.stat(path);
      if (machine.FS.isFile(stat.mode)) out.push({path, mtime: stat.mtime.getTime(), size: stat.size});
    }
    return out;
  }

  // The programs' new and changed files (saved pictures, the printer's output) as downloads.
  function lookForWrittenFiles(remember) {
    if (!machine) return;
    for (const folder of [kDisk, kOwn, kOutput]) {
      for (const f of filesOf(folder)) {
        const seen = known.get(f.path);
        if (seen === f.mtime) continue;
        known.set(f.path, f.mtime);
        if (remember || f.path === recordingPath || f.size === 0 || f.path.endsWith('.log')) continue;
        offerFile(f.path, false);
      }
    }
  }

  // A file closed after writing is looked at once the machine gives the page its turn, so a still
  // screen costs no looking at folders.
  let lookPending = false;
  function watchWrites() {
    const close = machine.FS.close;
    machine.FS.close = function (stream) {
      const written = stream && (stream.flags & 3) !== 0;
      const result = close.apply(this, arguments);
      if (written && !lookPending) {
        lookPending = true;
        setTimeout(() => {
          lookPending = false;
          lookForWrittenFiles(false);
        }, 50);
      }
      return result;
    };
  }

  function stamp() {
    return String(nextCapture++).padStart(4, '0');
  }

  function screenshot() {
    const pointer = machine._web_screenshot();
    if (pointer === 0) return;
    const f = readFrame(pointer);
    const shot = document.createElement('canvas');
    shot.width = f.width;
    shot.height = f.height;
    const bytes = machine.HEAPU8.slice(f.rgba, f.rgba + f.width * f.height * 4);
    shot.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer), f.width, f.height), 0, 0);
    const name = 'bh05_' + stamp() + '.png';
    shot.toBlob((blob) => offer('screenshot:' + name, name, blob, true), 'image/png');
  }

  function toggleRecording() {
    if (!machine || !machine._web_running()) return;
    if (recordingPath === null) {
      recordingPath = kOutput + '/bh05_' + stamp() + '.gif';
      withString(recordingPath, (p) => machine._web_toggle_recording(p));
      recordButton.classList.add('on');
      recordButton.textContent = 'Stop recording';
    } else {
      withString(recordingPath, (p) => machine._web_toggle_recording(p));
    }
    watchRecording();
  }

  // The recorder finishes its file at the program's next safe point: offer it once it has.
  function watchRecording() {
    if (recordingPath === null) return;
    if (machine._web_recording()) {
      setTimeout(watchRecording, 100);
      return;
    }
    const path = recordingPath;
    recordingPath = null;
    recordButton.classList.remove('on');
    recordButton.textContent = 'Record the screen';
    if (machine.FS.analyzePath(path).exists) {
      known.set(path, machine.FS.stat(path).mtime.getTime());
      offerFile(path, true);
    }
  }

  function withString(text, use) {
    const size = machine.lengthBytesUTF8(text) + 1;
    const p = machine._malloc(size);
    machine.stringToUTF8(text, p, size);
    try {
      return use(p);
    } finally {
      machine._free(p);
    }
  }

  // A person's own files go to drive D:, and the viewer (a GIF) or the player (anything else)
  // shows the first of them: the program running now is ended for it.
  async function takeFiles(fileList) {
    if (!machine) return;
    let first = null;
    let picture = false;
    for (const file of Array.from(fileList)) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      const name = file.name.replace(/[\\/:*?"<>|]/g, '_');
      // A picture the viewer cannot read goes over as a GIF87a (pictures.js).
      const made = await window.BhPictures.prepare(machine, kOwn + '/' + name, bytes, file.type, params.get('convert'));
      if (made.reason) {
        say(made.reason);
        continue;
      }
      machine.FS.writeFile(kOwn + '/' + name, bytes);
      known.set(kOwn + '/' + name, machine.FS.stat(kOwn + '/' + name).mtime.getTime());
      if (first === null) [first, picture] = [name, made.picture];
    }
    if (first === null) return;
    const program = picture || /\.gif$/i.test(first) ? 'pixo' : 'animplay';
    say('Showing ' + first + ' from drive D:');
    // The file's path in the page: the launcher hands it on as its DOS name on D: (a long name as
    // its short one).
    restart([program, kOwn + '/' + first]);
  }

  function onDrop(event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer && event.dataTransfer.files.length > 0) takeFiles(event.dataTransfer.files);
  }

  // ---- Fullscreen ----------------------------------------------------------------------------

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (box.requestFullscreen) {
      box.requestFullscreen().then(() => {
        // In fullscreen the page may take even the keys the browser keeps for itself.
        if (navigator.keyboard && navigator.keyboard.lock) navigator.keyboard.lock().catch(() => {});
      }).catch(() => {});
    }
  }

  // ---- The run -------------------------------------------------------------------------------

  // The launcher's words from the page's address: program (a command line; the start-up
  // dialogue unless told), adapter, clock, keys (a key tape's text), as `pc` takes them.
  function launcherWords(operands) {
    const words = ['--drive=C:' + kDisk, '--drive=D:' + kOwn, '--printer=' + kPrinter];
    const adapter = params.get('adapter');
    if (adapter) words.push('--adapter=' + adapter);
    const clock = params.get('clock');
    if (clock) words.push('--clock=' + clock);
    // frames=log: the launcher's event log with every new frame, in /output/events.log.
    if (params.get('frames') === 'log') words.push('--frames=log', '--log=' + kOutput + '/events.log');
    const keys = params.get('keys');
    if (keys !== null && operands === null) {
      machine.FS.writeFile('/page/tape.keys', keys);
      words.push('--keys=/page/tape.keys');
    }
    // An empty program is the DOS prompt, as `pc` alone.
    const line = params.has('program') ? params.get('program') : 'boot';
    const program = operands || line.split(/\s+/).filter((w) => w !== '');
    return words.concat(program);
  }

  let pendingRun = null;

  function run(operands) {
    if (machine._web_running()) {
      pendingRun = operands;
      machine._web_quit(0);
      return;
    }
    machine.FS.chdir(kDisk);
    window.BhPictures.makePending(machine);
    const words = launcherWords(operands);
    Module.exitCode = null;
    machine._web_offer_sound(window.AudioContext || window.webkitAudioContext ? 1 : 0);
    const started = performance.now();
    Module.runStarted = started;
    const done = machine.ccall('web_run', 'number', ['string'], [words.join('\n')], {async: true});
    Promise.resolve(done).then((code) => {
      Module.exitCode = code;
      lookForWrittenFiles(false);
      if (pendingRun !== null) {
        const next = pendingRun;
        pendingRun = null;
        run(next);
      } else {
        say('The machine has stopped (exit code ' + code + '). "Start the issue again" starts it anew.');
      }
    });
  }

  function restart(operands) {
    run(operands);
  }

  function start() {
    machine = Module;
    for (const folder of [kOwn, kOutput, '/page']) {
      try {
        machine.FS.mkdir(folder);
      } catch (e) {
        // there already
      }
    }
    lookForWrittenFiles(true);
    watchWrites();
    window.addEventListener('keydown', onKeyDown, true);
    window.addEventListener('keyup', onKeyUp, true);
    canvas.addEventListener('mousemove', onMouseMove);
    canvas.addEventListener('mousedown', (e) => onMouseButton(e, true));
    canvas.addEventListener('mouseup', (e) => onMouseButton(e, false));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('resize', paint);
    document.addEventListener('fullscreenchange', paint);
    window.addEventListener('dragover', (e) => {
      e.preventDefault();
      document.body.classList.add('dropping');
    });
    window.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    window.addEventListener('drop', onDrop);
    document.getElementById('open-files').addEventListener('change', (e) => takeFiles(e.target.files));
    document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
    document.getElementById('screenshot').addEventListener('click', screenshot);
    recordButton.addEventListener('click', toggleRecording);
    document.getElementById('restart').addEventListener('click', () => restart(null));
    box.focus();
    say('Keys typed here go to the PC. Alt+Enter fullscreen, Ctrl+F5 screenshot, Ctrl+Alt+F5 record, Ctrl+Break ends a program.');
    Module.pageReady = performance.now();
    run(null);
  }

  // What the tests and the benchmark read.
  function pageState() {
    return {
      running: machine ? machine._web_running() !== 0 : false,
      exitCode: Module.exitCode,
      framesDrawn,
      width: frameWidth,
      height: frameHeight,
      soundPeak: audio ? audio.peak : 0,
      audioState: audio ? audio.ctx.state : 'none',
    };
  }

  window.Module = {
    noInitialRun: true,
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      window.BhPictures.said(text, say);
    },
    onRuntimeInitialized: start,
    onMachineYield: () => present(false),
    onProgramEnd: () => present(true),
    presentNow: () => present(true),
    pageState,
    exitCode: null,
  };
})();
