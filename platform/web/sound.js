// The main thread's half of the browser's sound output: an AudioContext at
// 44100 Hz, the queue player of sound_worklet.js and a gain node for the
// volume. A timer (not the animation frame, which stops in a hidden tab)
// keeps more than `queueSeconds` of mixed samples queued, asking `mix` for
// them: `mix(frames)` gives a Float32Array of interleaved stereo frames, at
// most `frames` of them, fewer when everything stopped at its end, and an
// empty one or null when nothing plays. The array may be a view that the
// next call overwrites (the WebAssembly's own buffer): it is copied at once.
//
// What costs CPU here is counted per event, not per sample: each timer call
// and each message between the threads. So the timer runs every TICK_MS and
// fills the queue to `queueSeconds` plus what one timer period plays, so that
// it never holds less than `queueSeconds`, and each call sends what it mixed
// as one message. The worklet reports what it played rarely (and after every
// message to it); in between the played frames are counted on from the
// report by the audio clock.
//
// Browsers start audio only after a key or click: nothing is mixed before
// start(), which the page calls from its first key or button handler (see
// listenForFirstGesture), so a module stands at its start until then.
//
// The sound library (platform/web_sound.cpp) steers it:
//   clear()   drops what is queued and not yet heard (a rewind, a new module)
//   pause()   the output stops where it stands, keeping the queue
//   play()    the output goes on, the kept samples first
//   feed()    something plays now: mixes FIRST_SECONDS at once, so that it is
//             heard within a few render quanta, then keeps the queue full
//   queuedFrames()  frames queued and not yet played, for the heard position
//   framesPlayed()  frames played since the start (for measurements and tests)
var ZinbrelSound = (function () {
  'use strict';
  const RATE = 44100;
  const FIRST_SECONDS = 0.05;
  const TICK_MS = 500;
  const TICK_FRAMES = RATE * TICK_MS / 1000;
  const MOST_PER_TICK = RATE;       // keeps each timer call short, and fills an empty queue in a few
  const QUANTUM = 128;              // frames in one render quantum

  function create(options) {
    const s = {
      rate: RATE, queueFrames: Math.round(options.queueSeconds * RATE), mix: options.mix,
      context: null, node: null, gain: null, ready: false, started: false, paused: false, idle: true,
      generation: 0, sent: 0, report: {generation: 0, frames: 0, generationFrames: 0, gaps: 0, queued: 0, time: 0},
      timer: 0, volume: 1, onReport: null,
    };

    function post(message, transfer) { if (s.node) s.node.port.postMessage(message, transfer || []); }

    // Frames played since the worklet's last report: counted on by the audio
    // clock while it played then, at most what it held (a report comes after
    // every message to it, so a pause or a clear is in the next one).
    function playedSinceReport() {
      const report = s.report;
      if (report.paused || report.queued <= 0 || !s.context) return 0;
      const since = (s.context.currentTime - report.time) * RATE - QUANTUM;
      return Math.min(report.queued, Math.max(0, Math.floor(since)));
    }

    // Frames sent in this generation and not yet played.
    s.queuedFrames = function () {
      if (s.report.generation !== s.generation) return s.sent;
      return Math.max(0, s.sent - s.report.generationFrames - playedSinceReport());
    };

    // Every frame played since the start, as the report's `frames` counted on.
    s.framesPlayed = function () { return s.report.frames + playedSinceReport(); };

    // Mixes up to `frames` more and sends them as one message; stops at the
    // end of everything.
    function mixFrames(frames) {
      if (frames <= 0 || s.idle) return;
      const block = new Float32Array(2 * frames);
      let got = 0;
      while (got < frames) {
        const samples = s.mix(frames - got);
        const count = samples ? Math.min(samples.length >> 1, frames - got) : 0;
        if (count === 0) break;
        block.set(count === samples.length >> 1 ? samples : samples.subarray(0, 2 * count), 2 * got);
        got += count;
      }
      if (got > 0) {
        const samples = got === frames ? block : block.slice(0, 2 * got);
        s.node.port.postMessage({type: 'samples', generation: s.generation, samples}, [samples.buffer]);
        s.sent += got;
      }
      if (got < frames) {
        s.idle = true;
        post({type: 'idle'});
      }
    }

    function running() { return s.ready && s.started && !s.paused && !s.idle; }

    function tick() {
      if (!running()) {
        stopTimer();
        return;
      }
      mixFrames(Math.min(s.queueFrames + TICK_FRAMES - s.queuedFrames(), MOST_PER_TICK));
    }

    function stopTimer() {
      if (s.timer) clearInterval(s.timer);
      s.timer = 0;
    }

    function follow() {
      if (running() && !s.timer) s.timer = setInterval(tick, TICK_MS);
      if (!running()) stopTimer();
    }

    // The first FIRST_SECONDS now, the rest of a timer's share right after
    // the caller's work, then the timer's.
    s.feed = function () {
      s.idle = false;
      if (running()) {
        mixFrames(Math.max(0, Math.round(FIRST_SECONDS * RATE) - s.queuedFrames()));
        setTimeout(tick, 0);
      }
      follow();
    };

    s.clear = function () {
      ++s.generation;
      s.sent = 0;
      post({type: 'clear', generation: s.generation});
    };

    s.pause = function () {
      s.paused = true;
      post({type: 'pause'});
      follow();
    };

    s.play = function () {
      s.paused = false;
      post({type: 'play'});
      follow();
    };

    s.setVolume = function (volume) {
      s.volume = volume;
      if (s.gain) s.gain.gain.value = volume;
    };

    s.start = function () {
      if (s.started) return;
      s.started = true;
      if (s.context) s.context.resume();
      s.feed();
    };

    s.listenForFirstGesture = function (target) {
      const types = ['keydown', 'mousedown', 'pointerdown', 'touchend'];
      // Only a gesture that lets the page play sound counts (not Escape,
      // for one).
      const first = function () {
        if (navigator.userActivation && !navigator.userActivation.isActive) return;
        for (const type of types) target.removeEventListener(type, first, true);
        s.start();
      };
      for (const type of types) target.addEventListener(type, first, true);
    };

    // The context exists from the start (suspended until the first gesture),
    // so that the worklet is loaded by then.
    try {
      s.context = new AudioContext({sampleRate: RATE, latencyHint: 'playback'});
    } catch (error) {
      console.warn('No sound: ' + error);
      return s;
    }
    s.context.audioWorklet.addModule(options.workletUrl).then(function () {
      s.node = new AudioWorkletNode(s.context, 'zinbrel-sound',
        {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
      s.node.port.onmessage = function (event) {
        if (event.data.type !== 'played') return;
        s.report = event.data;
        if (s.onReport) s.onReport(s.report);
      };
      s.gain = new GainNode(s.context, {gain: s.volume});
      s.node.connect(s.gain).connect(s.context.destination);
      if (s.paused) post({type: 'pause'});
      if (s.generation) post({type: 'clear', generation: s.generation});
      s.ready = true;
      if (s.started) s.feed();
    }, function (error) { console.warn('No sound: ' + error); });
    return s;
  }

  // The reader's output (platform/web_sound_output.cpp): mixed by the
  // WebAssembly's zinbrel_web_sound_mix, the worklet beside the page.
  const api = {create, reader: null};
  api.openForReader = function (frequency, queueSeconds) {
    if (typeof AudioContext === 'undefined' || frequency !== RATE) return false;
    const sound = create({workletUrl: 'zinbrel-worklet.js', queueSeconds, mix: function (frames) {
      const got = Module._zinbrel_web_sound_mix(frames);
      const at = Module._zinbrel_web_sound_buffer() >> 2;
      return HEAPF32.subarray(at, at + 2 * got);
    }});
    if (!sound.context) return false;
    sound.listenForFirstGesture(window);
    api.reader = sound;
    return true;
  };
  api.closeForReader = function () {
    const sound = api.reader;
    if (!sound) return;
    sound.clear();
    sound.pause();
    sound.context.close();
    api.reader = null;
  };
  return api;
})();
