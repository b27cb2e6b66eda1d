// The page's half of the browser layer, run before the reader's WebAssembly
// starts: fetches the magazine's bundle with a progress bar, unpacks it,
// starts the reader, scales its canvas, and hands DOM events to the window
// layer (platform/web_window.cpp) synchronously in their handlers.
//
// The page (index.html) gives: #zinbrel (the element shown in full screen)
// holding the canvas #zinbrel-frame, #zinbrel-progress (a <progress>) and
// #zinbrel-boxes (where message boxes go).

Module.zinbrel = (function () {
  'use strict';
  const WM_SETFOCUS = 7, WM_KILLFOCUS = 8, WM_NCMOUSEMOVE = 160, WM_MOUSEMOVE = 512;
  const BUTTON_DOWN = [513, 519, 516];  // left, middle, right as DOM numbers them
  const BUTTON_UP = [514, 520, 517];
  // The reader's keys by KeyboardEvent.code, the physical key, so the digit
  // row counts on every layout.
  const KEYS = {
    F1: 112, F4: 115, F5: 116, F11: 122, Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, Escape: 27,
    Space: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39,
    ArrowDown: 40, NumpadAdd: 107, NumpadSubtract: 109,
  };
  // A wheel notch of the desktop moves 30 pixels and is a delta of 120;
  // Chromium's notch is 100 pixels of deltaY, so a pixel of deltaY scrolls
  // 0.3 pixels. A line of deltaY scrolls 10 pixels.
  const WHEEL_PIXEL_SCALE = 0.3, WHEEL_LINE_PIXELS = 10, DELTA_PER_PIXEL = 4;

  const z = {
    frameWidth: 0, frameHeight: 0, canvas: null, context: null, image: null, imageBytes: 0,
    scale: 1, left: 0, top: 0, wheelRest: 0, timer: 0, frameRequested: false, ended: false, passes: 0,
    times: {},  // performance.now() of the milestones, for measurements
  };

  function byId(id) { return document.getElementById(id); }

  // --- Scaling -----------------------------------------------------------
  // A frame pixel is k device pixels, k = round(devicePixelRatio) when the
  // frame then fits, else the largest whole k that fits; below 1 a smooth
  // downscale. The origin lies on a whole device pixel, centred.
  function layout() {
    if (!z.canvas) return;
    const ratio = window.devicePixelRatio || 1;
    const width = Math.floor(window.innerWidth * ratio), height = Math.floor(window.innerHeight * ratio);
    let k = Math.max(1, Math.round(ratio));
    if (z.frameWidth * k > width || z.frameHeight * k > height)
      k = Math.floor(Math.min(width / z.frameWidth, height / z.frameHeight));
    let shownWidth, shownHeight;
    if (k >= 1) {
      shownWidth = z.frameWidth * k;
      shownHeight = z.frameHeight * k;
      z.canvas.style.imageRendering = 'pixelated';
    } else {
      const f = Math.min(width / z.frameWidth, height / z.frameHeight);
      shownWidth = Math.max(1, Math.floor(z.frameWidth * f));
      shownHeight = Math.max(1, Math.floor(z.frameHeight * f));
      z.canvas.style.imageRendering = 'auto';
    }
    z.scale = shownWidth / z.frameWidth;
    z.left = Math.floor((width - shownWidth) / 2);
    z.top = Math.floor((height - shownHeight) / 2);
    const s = z.canvas.style;
    s.left = z.left / ratio + 'px';
    s.top = z.top / ratio + 'px';
    s.width = shownWidth / ratio + 'px';
    s.height = shownHeight / ratio + 'px';
  }

  // A client position as a frame pixel, by the numbers of layout(), limited
  // to the frame.
  function framePixel(event) {
    const ratio = window.devicePixelRatio || 1;
    let x = Math.floor((event.clientX * ratio - z.left) / z.scale);
    let y = Math.floor((event.clientY * ratio - z.top) / z.scale);
    x = Math.min(Math.max(x, 0), z.frameWidth - 1);
    y = Math.min(Math.max(y, 0), z.frameHeight - 1);
    return [x, y];
  }

  // --- Events --------------------------------------------------------------
  function onKey(event) {
    if (z.ended || event.ctrlKey || event.metaKey || event.altKey) return;
    let key = KEYS[event.code];
    if (key === undefined && /^Digit[0-9]$/.test(event.code)) key = 48 + Number(event.code.slice(5));
    if (key === undefined) return;
    event.preventDefault();
    // In full screen Escape leaves full screen, as browsers require of a page.
    if (key === 27 && document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
      return;
    }
    Module._zinbrel_web_key(key, 0, 0);
  }

  function onPointer(event) {
    if (z.ended || !z.canvas) return;
    const [x, y] = framePixel(event);
    let message = WM_MOUSEMOVE;
    if (event.type === 'mousedown' || event.type === 'mouseup') {
      const table = event.type === 'mousedown' ? BUTTON_DOWN : BUTTON_UP;
      message = table[event.button];
      if (message === undefined) return;
      event.preventDefault();
      if (event.type === 'mousedown') Module._zinbrel_web_pointer(WM_MOUSEMOVE, x, y);
    }
    Module._zinbrel_web_pointer(message, x, y);
  }

  function onWheel(event) {
    if (z.ended) return;
    event.preventDefault();
    let pixels = event.deltaY * WHEEL_PIXEL_SCALE;
    if (event.deltaMode === 1) pixels = event.deltaY * WHEEL_LINE_PIXELS;
    else if (event.deltaMode === 2) pixels = event.deltaY * z.frameHeight;
    // Down the page is a negative delta, as a wheel turned toward the user.
    z.wheelRest += -pixels * DELTA_PER_PIXEL;
    const delta = Math.trunc(z.wheelRest);
    z.wheelRest -= delta;
    if (delta !== 0) Module._zinbrel_web_wheel(delta);
  }

  function listen() {
    window.addEventListener('keydown', onKey, true);
    for (const type of ['mousemove', 'mousedown', 'mouseup']) window.addEventListener(type, onPointer, true);
    window.addEventListener('wheel', onWheel, {passive: false, capture: true});
    window.addEventListener('contextmenu', function (event) { event.preventDefault(); }, true);
    document.documentElement.addEventListener('mouseleave', function () {
      if (!z.ended) Module._zinbrel_web_notice(WM_NCMOUSEMOVE);
    });
    window.addEventListener('blur', function () { if (!z.ended) Module._zinbrel_web_notice(WM_KILLFOCUS); });
    window.addEventListener('focus', function () { if (!z.ended) Module._zinbrel_web_notice(WM_SETFOCUS); });
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', function () {
      layout();
      Module._zinbrel_web_full_screen_changed(document.fullscreenElement ? 1 : 0);
    });
  }

  // --- Calls of the window layer -----------------------------------------------
  z.openWindow = function (width, height) {
    z.frameWidth = width;
    z.frameHeight = height;
    z.canvas = byId('zinbrel-frame');
    z.canvas.width = width;
    z.canvas.height = height;
    z.context = z.canvas.getContext('2d', {alpha: false});
    z.canvas.hidden = false;
    layout();
    listen();
  };

  // Runs a pass in the next animation frame, after `milliseconds` when the
  // pass is only due then; a sooner request replaces a later one.
  z.schedule = function (milliseconds) {
    if (z.timer) { clearTimeout(z.timer); z.timer = 0; }
    if (milliseconds > 0) {
      z.timer = setTimeout(function () { z.timer = 0; z.schedule(0); }, Math.ceil(milliseconds));
      return;
    }
    if (z.frameRequested) return;
    z.frameRequested = true;
    requestAnimationFrame(function () {
      z.frameRequested = false;
      Module._zinbrel_web_frame();
      ++z.passes;
    });
  };

  // Shows the rectangle (x, y, w, h) of the frame's RGBA bytes at `pointer`.
  z.present = function (pointer, width, height, x, y, w, h) {
    const buffer = HEAPU8.buffer;
    if (!z.image || z.imageBuffer !== buffer || z.imageBytes !== pointer) {
      z.image = new ImageData(new Uint8ClampedArray(buffer, pointer, width * height * 4), width, height);
      z.imageBuffer = buffer;
      z.imageBytes = pointer;
    }
    if (w > 0 && h > 0) z.context.putImageData(z.image, 0, 0, x, y, w, h);
    if (!z.times.firstPicture) z.times.firstPicture = performance.now();
    z.times.lastPicture = performance.now();
  };

  z.setFullScreen = function (on) {
    const element = byId('zinbrel');
    if (on && !document.fullscreenElement) {
      element.requestFullscreen().catch(function () {
        Module._zinbrel_web_full_screen_changed(0);
      });
    } else if (!on && document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    }
  };

  z.hideCursor = function () { if (z.canvas) z.canvas.style.cursor = 'none'; };

  z.copyText = function (text) {
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(function () {});
  };

  z.openAddress = function (address) { window.open(address, '_blank', 'noopener,noreferrer'); };

  z.messageBox = function (caption, text) {
    const box = document.createElement('div');
    box.className = 'zinbrel-box';
    box.setAttribute('role', 'alertdialog');
    const title = document.createElement('strong');
    title.textContent = caption;
    const body = document.createElement('p');
    body.textContent = text;
    const ok = document.createElement('button');
    ok.textContent = 'OK';
    ok.addEventListener('click', function () { box.remove(); });
    box.append(title, body, ok);
    byId('zinbrel-boxes').append(box);
  };

  z.showEndPage = function () {
    z.ended = true;
    if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
    byId('zinbrel').hidden = true;
    byId('zinbrel-end').hidden = false;
  };

  // --- Start: the bundle, then the reader ------------------------------------
  function fail(text) {
    const progress = byId('zinbrel-progress');
    if (progress) progress.hidden = true;
    z.messageBox('Error', text);
  }

  async function fetchBundle() {
    const progress = byId('zinbrel-progress');
    const response = await fetch('magazine.bundle');
    if (!response.ok) throw new Error('Cannot load the magazine: ' + response.status + ' ' + response.statusText);
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (total) progress.max = total;
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      if (total) progress.value = received;
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return bytes;
  }

  let bundle = null, runtimeReady = false;

  function start() {
    if (!bundle || !runtimeReady) return;
    z.times.bundleArrived = z.times.bundleArrived || performance.now();
    const pointer = Module._malloc(bundle.length || 1);
    HEAPU8.set(bundle, pointer);
    const result = Module._zinbrel_web_unpack(pointer, bundle.length);
    Module._free(pointer);
    bundle = null;
    byId('zinbrel-progress').hidden = true;
    if (result !== 0) {
      fail('Cannot open the magazine: ' + UTF8ToString(Module._zinbrel_web_bundle_text(result)));
      return;
    }
    z.times.unpacked = performance.now();
    callMain(['/magazine']);
  }

  Module.onRuntimeInitialized = function () {
    z.times.runtimeReady = performance.now();
    runtimeReady = true;
    start();
  };
  Module.noInitialRun = true;
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };
  fetchBundle().then(function (bytes) {
    z.times.bundleArrived = performance.now();
    bundle = bytes;
    start();
  }, function (error) { fail(String(error.message || error)); });

  return z;
})();
