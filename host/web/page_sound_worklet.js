// SPDX-License-Identifier: MIT
// The page's sound on the browser's audio thread: plays the stereo samples the page posts (the
// machine runs on the page's thread) and asks for more while fewer than kLow frames are queued.
const kLow = 4096;

class MachineSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;
    this.queued = 0;
    this.asked = false;
    this.port.onmessage = (event) => {
      this.chunks.push(event.data);
      this.queued += event.data.length / 2;
      this.asked = false;
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1] || outputs[0][0];
    for (let i = 0; i < left.length; i++) {
      const chunk = this.chunks[0];
      if (!chunk) {
        left[i] = right[i] = 0;
        continue;
      }
      left[i] = chunk[this.offset];
      right[i] = chunk[this.offset + 1];
      this.offset += 2;
      this.queued--;
      if (this.offset >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    if (this.queued < kLow && !this.asked) {
      this.asked = true;
      this.port.postMessage(kLow);
    }
    return true;
  }
}

registerProcessor('machine-sound', MachineSound);
