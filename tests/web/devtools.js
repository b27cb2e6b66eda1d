// The DevTools-protocol helpers of the web reader's tests and measurements:
// PNG decoding, a static server on 127.0.0.1, Debian's Chromium started
// headless with a fresh profile, and the reader's page driven by its input
// events, each waited for until the reader has run its pass and asks for no
// other.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const WebSocket = require('ws');

const CHROMIUM = process.env.ZINBREL_CHROMIUM || '/usr/bin/chromium';
// Every wait for a state gives up after this long, so a broken reader fails
// instead of hanging.
const GIVE_UP_MS = 60000;

// --- PNG files: 8-bit RGB or RGBA, not interlaced, as both sides write them --
function decodePng(bytes) {
  let at = 8, width = 0, height = 0, type = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error('unexpected PNG layout');
    } else if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3, stride = width * channels;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const out = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = p & 0xFF;
    }
    for (let x = 0; x < width; ++x)
      for (let k = 0; k < 3; ++k) out[(y * width + x) * 3 + k] = row[x * channels + k];
    [previous, row] = [row, previous];
  }
  return {width, height, rgb: out};
}

// The first differing pixel, or null when both pictures are equal.
function firstDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    return `size ${a.width}x${a.height} against ${b.width}x${b.height}`;
  for (let i = 0; i < a.rgb.length; i += 3)
    if (a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2]) {
      const pixel = i / 3, x = pixel % a.width, y = Math.floor(pixel / a.width);
      const show = (p) => Array.from(p.rgb.subarray(i, i + 3)).join(',');
      return `pixel ${x},${y}: browser ${show(a)}, zinbrel-render ${show(b)}`;
    }
  return null;
}

// An 8-bit grey PNG (the ids picture).
function decodeGrey(bytes) {
  let at = 8, width = 0, height = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const kind = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (kind === 'IHDR') { width = body.readUInt32BE(0); height = body.readUInt32BE(4); }
    else if (kind === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const pixels = new Uint8Array(width * height);
  let previous = new Uint8Array(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = new Uint8Array(width);
    for (let x = 0; x < width; ++x) {
      const a = x > 0 ? row[x - 1] : 0, b = previous[x], c = x > 0 ? previous[x - 1] : 0;
      let p = raw[y * (width + 1) + 1 + x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[x] = p & 0xFF;
    }
    pixels.set(row, y * width);
    previous = row;
  }
  return {width, height, pixels};
}

// --- A static server on 127.0.0.1 -----------------------------------------------
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
function serve(roots) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    // A page for the tabs the reader opens.
    if (url.pathname === '/opened.html') {
      response.writeHead(200, {'Content-Type': 'text/html'});
      response.end('<!DOCTYPE html><title>opened</title><p>opened</p>');
      return;
    }
    const [, site, ...rest] = url.pathname.split('/');
    const root = roots[site];
    const name = rest.join('/') || 'index.html';
    if (!root || name.includes('..')) { response.writeHead(404); response.end(); return; }
    fs.readFile(path.join(root, name), (error, bytes) => {
      if (error) { response.writeHead(404); response.end(); return; }
      response.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
        'Content-Length': bytes.length});
      response.end(bytes);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- Chromium and its DevTools protocol ------------------------------------------
function sleepUntil(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

async function waitFor(what, test) {
  const end = Date.now() + GIVE_UP_MS;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error('gave up waiting for ' + what);
    await sleepUntil(20);
  }
}

class Connection {
  constructor(url) {
    this.socket = new WebSocket(url, {perMessageDeflate: false});
    this.next = 1;
    this.pending = new Map();
    this.socket.on('message', (data) => {
      const message = JSON.parse(data);
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error) waiting.reject(new Error(JSON.stringify(message.error)));
      else waiting.resolve(message.result);
    });
    this.opened = new Promise((resolve, reject) => {
      this.socket.once('open', resolve);
      this.socket.once('error', reject);
    });
  }
  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => this.pending.set(id, {resolve, reject}));
  }
  close() { this.socket.close(); }
}

async function getJson(port, what) {
  return new Promise((resolve, reject) => {
    http.get({host: '127.0.0.1', port, path: what}, (response) => {
      let text = '';
      response.on('data', (part) => { text += part; });
      response.on('end', () => resolve(JSON.parse(text)));
    }).on('error', reject);
  });
}

async function launchChromium() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zinbrel-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--force-device-scale-factor=1', '--force-color-profile=srgb',
    '--window-size=1280,1024', '--screen-info={1280x1024}', '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
    // Sound only after the page's first key or click, as browsers allow it.
    '--autoplay-policy=document-user-activation-required',
    '--user-data-dir=' + profile, 'about:blank'];
  if (process.getuid && process.getuid() === 0) flags.unshift('--no-sandbox');
  // A process group of its own, so that its helper processes end with it.
  const child = childProcess.spawn(CHROMIUM, flags, {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
  let errors = '';
  child.stderr.on('data', (part) => { errors += part; });
  const portFile = path.join(profile, 'DevToolsActivePort');
  const port = await waitFor('Chromium\'s DevTools port', () => {
    if (child.exitCode !== null) throw new Error('Chromium ended: ' + errors);
    return fs.existsSync(portFile) && Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
  });
  const version = await getJson(port, '/json/version');
  const browser = new Connection(version.webSocketDebuggerUrl);
  await browser.opened;
  const list = await getJson(port, '/json/list');
  const page = new Connection(list.find((t) => t.type === 'page').webSocketDebuggerUrl);
  await page.opened;
  await page.send('Page.enable');
  await page.send('Runtime.enable');
  return {child, profile, port, browser, page};
}

async function evaluate(page, expression) {
  const result = await page.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
  if (result.exceptionDetails) throw new Error(expression + ': ' + JSON.stringify(result.exceptionDetails));
  return result.result.value;
}

// The reader has run a pass since `passes` and asks for none now.
async function settled(page, passes) {
  await waitFor('the reader to settle', () => evaluate(page,
    `Module.zinbrel.passes > ${passes} && !Module.zinbrel.frameRequested && !Module.zinbrel.timer`));
}
async function passCount(page) { return evaluate(page, 'Module.zinbrel.passes'); }

async function open(page, url) {
  await page.send('Page.navigate', {url});
  await waitFor('the first picture', () => evaluate(page,
    'typeof Module !== "undefined" && Module.zinbrel && Module.zinbrel.passes > 0 && !Module.zinbrel.frameRequested'));
}

// The canvas lies where the page's present size puts it (a change to or
// from full screen resizes the page after fullscreenchange, and the canvas
// follows on the resize event), centred at k = 1.
async function laidOut(page) {
  await waitFor('the canvas centred in the page', () => evaluate(page, `(() => {
    const r = document.getElementById('zinbrel-frame').getBoundingClientRect();
    return r.left === Math.floor((innerWidth - r.width) / 2) && r.top === Math.floor((innerHeight - r.height) / 2);
  })()`));
}

async function screenshot(page) {
  await laidOut(page);
  const box = await evaluate(page, `(() => { const r = document.getElementById('zinbrel-frame').getBoundingClientRect();
    return [r.left, r.top, r.width, r.height]; })()`);
  const shot = await page.send('Page.captureScreenshot',
    {format: 'png', clip: {x: box[0], y: box[1], width: box[2], height: box[3], scale: 1}});
  const bytes = Buffer.from(shot.data, 'base64');
  return {...decodePng(bytes), bytes};
}

// The page position of frame pixel (x, y)'s centre: the canvas is at k = 1.
async function framePoint(page, x, y) {
  const box = await evaluate(page, `(() => { const r = document.getElementById('zinbrel-frame').getBoundingClientRect();
    return [r.left, r.top]; })()`);
  return {x: box[0] + x + 0.5, y: box[1] + y + 0.5};
}

// A pointer event at frame pixel (x, y), and the pass it brings.
async function mouse(page, type, x, y, button = 'none', clickCount = 0) {
  const box = await evaluate(page, `(() => { const r = document.getElementById('zinbrel-frame').getBoundingClientRect();
    return [r.left, r.top]; })()`);
  const before = await passCount(page);
  await page.send('Input.dispatchMouseEvent', {type, x: box[0] + x + 0.5, y: box[1] + y + 0.5, button, clickCount});
  await settled(page, before);
}

async function click(page, x, y, button = 'left') {
  await mouse(page, 'mouseMoved', x, y);
  await mouse(page, 'mousePressed', x, y, button, 1);
  await mouse(page, 'mouseReleased', x, y, button, 1);
}

const KEY_CODES = {PageDown: 34, Escape: 27, F11: 122, ArrowDown: 40, ArrowUp: 38, Home: 36};
async function key(page, code) {
  const before = await passCount(page);
  const common = {code, key: code, windowsVirtualKeyCode: KEY_CODES[code], nativeVirtualKeyCode: KEY_CODES[code]};
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...common});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...common});
  await settled(page, before);
}

async function wheel(page, x, y, deltaY) {
  const box = await evaluate(page, `(() => { const r = document.getElementById('zinbrel-frame').getBoundingClientRect();
    return [r.left, r.top]; })()`);
  const before = await passCount(page);
  await page.send('Input.dispatchMouseEvent', {type: 'mouseWheel', x: box[0] + x, y: box[1] + y, deltaX: 0, deltaY});
  await settled(page, before);
}


// Ends Chromium's whole process group and removes its profile.
async function stopChromium(chromium) {
  chromium.browser.close();
  chromium.page.close();
  const ended = new Promise((resolve) => chromium.child.once('exit', resolve));
  process.kill(-chromium.child.pid, 'SIGTERM');
  await ended;
  // Helper processes may still write their last files for a moment.
  fs.rmSync(chromium.profile, {recursive: true, force: true, maxRetries: 20, retryDelay: 100});
}

// Runs [name, async function] cases in order, printing "ok: NAME" or
// "FAILED: NAME: why" for each; with `untilFailure` (cases that build on each
// other) none after the first that fails.
async function runCases(cases, untilFailure = false) {
  let passed = 0, failed = 0;
  for (const [name, run] of cases) {
    try {
      await run();
      ++passed;
      console.log(`ok: ${name}`);
    } catch (error) {
      ++failed;
      console.log(`FAILED: ${name}: ${error.message}`);
      if (untilFailure) break;
    }
  }
  return {passed, failed};
}

module.exports = {runCases, decodePng, firstDifference, decodeGrey, serve, waitFor, Connection, getJson, launchChromium,
  stopChromium, evaluate, settled, passCount, laidOut, screenshot, framePoint, mouse, click, key, wheel, open};
