// SPDX-License-Identifier: MIT
// The machine's sound through Web Audio: an AudioWorklet (page_sound_worklet.js) where the
// browser has one, a ScriptProcessorNode where it has not (a page served over plain http from
// another host than this one has no worklets). The page pulls the samples from the machine on its
// own thread, adds the BIOS beeps, and hands them on.

// The BIOS beep: the timer's count 533h on the speaker, as the window sounds it.
const kBeepHz = 896, kBeepMs = 150, kGapMs = 60;
const kRate = 44100;

let audio = null;

export function soundState() {
  return {soundPeak: audio ? audio.peak : 0, audioState: audio ? audio.ctx.state : 'none',
    audioNode: audio ? audio.kind : 'none'};
}

export function soundAvailable() {
  return Boolean(window.AudioContext || window.webkitAudioContext);
}

// Browsers let a page sound only after a key or a click: the first one starts it.
export function startAudio(machine) {
  if (audio || !machine) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const ctx = new Context({sampleRate: kRate});
  audio = {ctx, machine, kind: 'starting', buffer: 0, frames: 0, seenBeeps: machine._web_beeps(), beepLeft: 0,
    beepPhase: 0, beepsQueued: 0, peak: 0};
  if (ctx.audioWorklet) {
    ctx.audioWorklet.addModule(new URL('page_sound_worklet.js', import.meta.url)).then(() => {
      const node = new AudioWorkletNode(ctx, 'machine-sound', {numberOfInputs: 0, outputChannelCount: [2]});
      node.port.onmessage = (event) => {
        const samples = pull(event.data);
        node.port.postMessage(samples, [samples.buffer]);
      };
      node.connect(ctx.destination);
      audio.kind = 'worklet';
    }).catch(() => startProcessor(ctx));
  } else {
    startProcessor(ctx);
  }
  if (ctx.state === 'suspended') ctx.resume();
}

function startProcessor(ctx) {
  const frames = 2048;
  const node = ctx.createScriptProcessor(frames, 0, 2);
  node.onaudioprocess = (event) => {
    const samples = pull(frames);
    const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
    for (let i = 0; i < frames; i++) {
      left[i] = samples[2 * i];
      right[i] = samples[2 * i + 1];
    }
  };
  node.connect(ctx.destination);
  audio.kind = 'script-processor';
}

// `frames` stereo frames, interleaved: the machine's (silence where it had fewer) and the beeps.
function pull(frames) {
  const machine = audio.machine;
  if (audio.frames < frames) {
    if (audio.buffer) machine._free(audio.buffer);
    audio.buffer = machine._malloc(frames * 4);
    audio.frames = frames;
  }
  const got = machine._web_pull_audio(audio.buffer, frames);
  const samples = machine.HEAP16, base = audio.buffer >> 1;
  const out = new Float32Array(frames * 2);
  for (let i = 0; i < got * 2; i++) {
    out[i] = samples[base + i] / 32768;
    audio.peak = Math.max(audio.peak, Math.abs(out[i]));
  }
  addBeeps(out);
  return out;
}

function addBeeps(out) {
  const machine = audio.machine;
  const beeps = machine._web_beeps();
  if (beeps !== audio.seenBeeps) {
    audio.beepsQueued = Math.min(3, audio.beepsQueued + ((beeps - audio.seenBeeps) >>> 0));
    audio.seenBeeps = beeps;
  }
  const tone = Math.round(kRate * kBeepMs / 1000), whole = Math.round(kRate * (kBeepMs + kGapMs) / 1000);
  for (let i = 0; i < out.length; i += 2) {
    if (audio.beepLeft === 0) {
      if (audio.beepsQueued === 0) break;
      audio.beepsQueued--;
      audio.beepLeft = whole;
      audio.beepPhase = 0;
    }
    if (whole - audio.beepLeft < tone) {
      const high = Math.floor(audio.beepPhase * 2 * kBeepHz / kRate) % 2 === 0;
      out[i] += high ? 0.2 : -0.2;
      out[i + 1] += high ? 0.2 : -0.2;
      audio.beepPhase++;
    }
    audio.beepLeft--;
  }
}
