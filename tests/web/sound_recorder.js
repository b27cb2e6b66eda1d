// A test's ear: an AudioWorklet processor that hands every render quantum
// of its input (two channels) back to the page, and outputs silence.
'use strict';
class ZinbrelRecorder extends AudioWorkletProcessor {
  process(inputs, outputs) {
    const input = inputs[0];
    if (input.length > 0) {
      const left = new Float32Array(input[0]);
      const right = new Float32Array(input[1] || input[0]);
      this.port.postMessage({left, right, time: currentTime}, [left.buffer, right.buffer]);
    }
    for (const channel of outputs[0]) channel.fill(0);
    return true;
  }
}
registerProcessor('zinbrel-recorder', ZinbrelRecorder);
