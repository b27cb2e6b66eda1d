// The audio thread's half of the browser's sound output: an AudioWorklet
// processor that plays a queue of mixed stereo samples. The main thread
// (platform/web/sound.js) fills the queue through the processor's port with
// transferred Float32Arrays; nothing is shared between the threads.
//
// Messages in (each an object with a `type`):
//   samples  {generation, samples}: interleaved left/right frames to append.
//            Blocks of an older generation than the last `clear` are dropped.
//   clear    {generation}: drops every queued frame; answers `cleared`.
//   pause    stops taking frames (the output is silent, the queue is kept).
//   play     takes frames again, the kept ones first.
//   idle     nothing more comes for now: an empty queue is not a gap until
//            the next `samples`.
// Messages out: `played` {generation, frames, generationFrames, start, gaps,
// queued, paused, time} after every REPORT_QUANTA render quanta (about 0.74 s:
// the main thread counts on from a report by the audio clock) and after each
// message in, and `cleared` {generation} after a clear. `frames` counts every
// frame played from the queue since the start, `generationFrames` those of
// the current generation, `start` is the audio time (currentTime) of the
// render quantum that began with the generation's first frame, `gaps` the
// render quanta that found the queue empty (wholly or in part) while samples
// were due.
'use strict';

const REPORT_QUANTA = 256;

class ZinbrelSoundProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];      // Float32Arrays of interleaved frames
    this.offset = 0;       // samples of blocks[0] already played
    this.queued = 0;       // frames in the queue
    this.generation = 0;
    this.frames = 0;
    this.generationFrames = 0;
    this.start = -1;
    this.gaps = 0;
    this.paused = false;
    this.due = false;      // samples are due: set by `samples`, cleared by `idle`
    this.quanta = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'samples') {
      if (message.generation !== this.generation || message.samples.length < 2) return;
      this.blocks.push(message.samples);
      this.queued += message.samples.length >> 1;
      this.due = true;
    } else if (message.type === 'clear') {
      this.blocks = [];
      this.offset = 0;
      this.queued = 0;
      this.generation = message.generation;
      this.generationFrames = 0;
      this.start = -1;
      this.port.postMessage({type: 'cleared', generation: this.generation});
    } else if (message.type === 'pause') {
      this.paused = true;
    } else if (message.type === 'play') {
      this.paused = false;
    } else if (message.type === 'idle') {
      this.due = false;
    }
    this.report();
  }

  report() {
    this.port.postMessage({type: 'played', generation: this.generation, frames: this.frames,
      generationFrames: this.generationFrames, start: this.start, gaps: this.gaps, queued: this.queued,
      paused: this.paused, time: currentTime});
  }

  // Copies up to `count` frames from the queue into the channels from frame
  // `at`; the number copied.
  take(left, right, at, count) {
    let done = 0;
    while (done < count && this.blocks.length > 0) {
      const block = this.blocks[0];
      const frames = Math.min(count - done, (block.length - this.offset) >> 1);
      for (let i = 0; i < frames; ++i) {
        left[at + done + i] = block[this.offset + 2 * i];
        right[at + done + i] = block[this.offset + 2 * i + 1];
      }
      done += frames;
      this.offset += 2 * frames;
      if (this.offset >= block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    return done;
  }

  process(inputs, outputs) {
    const output = outputs[0];
    const left = output[0], right = output[1] || output[0];
    const count = left.length;
    let done = 0;
    if (!this.paused) {
      done = this.take(left, right, 0, count);
      if (done > 0 && this.generationFrames === 0) this.start = currentTime;
      this.queued -= done;
      this.frames += done;
      this.generationFrames += done;
      if (done < count && this.due) ++this.gaps;
    }
    left.fill(0, done);
    if (right !== left) right.fill(0, done);
    if (++this.quanta % REPORT_QUANTA === 0) this.report();
    return true;
  }
}

registerProcessor('zinbrel-sound', ZinbrelSoundProcessor);
