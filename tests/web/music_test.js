// The web reader's music in headless Chromium: the demo (effects off, so no
// intro) published by zinbrel-publish, its first module heard only after the
// first key, at the pace of the wall clock, as loud as libopenmpt decodes it
// natively, and stopped and rewound by digit 0. An ear of the test's own
// (sound_recorder.js) listens behind the reader's gain node. Then the demo on
// its music-disk skin: its time window shows 00:00 until the first key and
// counts from it, pixel for pixel as the reader's pass draws it natively.
//
// usage: node music_test.js PUBLISH WEB_DIR DEMO_DIR MODULE_RMS TIME_WINDOW WORK_DIR
// Prints one line per case and "N passed, N failed".
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const d = require('./devtools.js');

const [publishTool, webDir, demoDir, moduleRms, timeWindowTool, workDir] = process.argv.slice(2);
const RATE = 44100;

// The demo with effects off (line 6 of zinbrel.ini), published.
function publishDemo() {
  const magazine = path.join(workDir, 'demo');
  fs.rmSync(magazine, {recursive: true, force: true});
  fs.cpSync(demoDir, magazine, {recursive: true, dereference: true});
  const ini = path.join(magazine, 'zinbrel.ini');
  const lines = fs.readFileSync(ini, 'latin1').split('\n');
  lines[5] = '1';
  fs.writeFileSync(ini, lines.join('\n'), 'latin1');
  const site = path.join(workDir, 'demo-site');
  fs.rmSync(site, {recursive: true, force: true});
  childProcess.execFileSync(publishTool, ['--force', '--web-dir', webDir, magazine, site],
    {stdio: ['ignore', 'ignore', 'inherit']});
  return [magazine, site];
}

// The first module of the play list (its first <S_MUSIC PL=...> entry).
function firstModule(magazine) {
  const ini = fs.readFileSync(path.join(magazine, 'zinbrel.ini'), 'latin1').split('\n');
  const skin = fs.readFileSync(path.join(magazine, 'skins', ini[6].trim()), 'latin1');
  return path.join(magazine, 'skins', /<S_MUSIC\s+PL=([^\s>]+)/i.exec(skin)[1]);
}

const STATE = `(() => {
  const sound = ZinbrelSound.reader;
  return {heard: Module._zinbrel_web_sound_position(), context: sound.context.state, report: sound.report,
    played: sound.framesPlayed(), volume: sound.volume, started: sound.started};
})()`;
async function state(page) { return d.evaluate(page, STATE); }

// The ear behind the reader's gain node: every render quantum heard.
const LISTEN = `(async () => {
  const sound = ZinbrelSound.reader;
  await d_waitReady();
  await sound.context.audioWorklet.addModule('/test/sound_recorder.js');
  const node = new AudioWorkletNode(sound.context, 'zinbrel-recorder',
    {numberOfInputs: 1, numberOfOutputs: 1, outputChannelCount: [2]});
  window.ear = [];
  node.port.onmessage = (event) => window.ear.push(event.data);
  sound.gain.connect(node);
  node.connect(sound.context.destination);
  return true;
})()`;
const WAIT_READY = `window.d_waitReady = () => new Promise((resolve) => {
  const check = () => (ZinbrelSound.reader && ZinbrelSound.reader.ready ? resolve() : setTimeout(check, 10));
  check();
}); true`;

// RMS of `seconds` heard from audio time `start` on, both channels.
function heardRms(seconds, start) {
  return `(() => {
    let sum = 0, count = 0;
    for (const q of window.ear) {
      if (q.time < ${start} - 1e-9) continue;
      for (let i = 0; i < q.left.length && count < ${2 * RATE * seconds}; ++i) {
        sum += q.left[i] * q.left[i] + q.right[i] * q.right[i];
        count += 2;
      }
    }
    return count >= ${2 * RATE * seconds} ? Math.sqrt(sum / count) : null;
  })()`;
}

async function pressKey(page, code, virtualKey) {
  const key = {code, key: code, windowsVirtualKeyCode: virtualKey, nativeVirtualKeyCode: virtualKey};
  const before = await d.passCount(page);
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...key});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
  await d.settled(page, before);
}

async function main() {
  fs.mkdirSync(workDir, {recursive: true});
  const [magazine, site] = publishDemo();
  const module = firstModule(magazine);
  const musicDisk = publishMusicDisk();
  const server = await d.serve({demo: site, musicdisk: musicDisk.site, test: __dirname});
  const base = `http://127.0.0.1:${server.address().port}`;
  const chromium = await d.launchChromium();
  running = chromium;
  const {page} = chromium;
  await d.open(page, base + '/demo/');
  await d.evaluate(page, WAIT_READY);
  await d.evaluate(page, LISTEN);

  const cases = [
    ['before the first key nothing is heard and the position is 0', async () => {
      // A running player would have moved by now: the page has been up for
      // its start-up, the worklet's loading and the ear's.
      const s = await state(page);
      assert.strictEqual(s.context, 'suspended');
      assert.strictEqual(s.heard, 0);
      assert.strictEqual(s.report.frames, 0);
      assert.strictEqual(s.started, false);
    }],
    ['after the first key the heard position follows the wall clock', async () => {
      await pressKey(page, 'ArrowDown', 40);
      await d.waitFor('the first frames heard', async () => (await state(page)).report.frames > 0);
      const before = await state(page), start = Date.now();
      await d.waitFor('a second and a half of wall time', () => Date.now() >= start + 1500);
      const after = await state(page), wall = (Date.now() - start) / 1000;
      const rate = (after.heard - before.heard) / wall;
      console.log(`  heard ${(after.heard - before.heard).toFixed(3)} s in ${wall.toFixed(3)} s of wall time`);
      assert.ok(rate >= 0.9, `${rate.toFixed(3)} s heard per second`);
    }],
    ['the first second heard is as loud as libopenmpt decodes it natively (within 1 dB)', async () => {
      const s = await state(page);
      const heard = await d.waitFor('a second heard', () => d.evaluate(page, heardRms(1, s.report.start)));
      const native = Number(childProcess.execFileSync(moduleRms, [module, '1']).toString()) * s.volume;
      const decibels = 20 * Math.log10(heard / native);
      console.log(`  RMS heard ${heard.toFixed(5)}, native ${native.toFixed(5)}: ${decibels.toFixed(3)} dB`);
      assert.ok(native > 0.01, 'the module is not silent');
      assert.ok(Math.abs(decibels) <= 1, `${decibels.toFixed(3)} dB`);
    }],
    ['digit 0 stops and rewinds: the position is 0 once its pass has run', async () => {
      const sent = Date.now();
      await pressKey(page, 'Digit0', 48);
      const s = await state(page);
      console.log(`  position 0 ${Date.now() - sent} ms after the key was sent`);
      assert.strictEqual(s.heard, 0);
      const frames = s.played;
      await d.waitFor('the worklet paused', async () => {
        const now = await state(page);
        return now.report.paused && now.report.time > s.report.time + 0.1;
      });
      const paused = await state(page);
      assert.ok(paused.report.frames - frames <= 2048, `${paused.report.frames - frames} frames after the stop`);
      assert.strictEqual(paused.heard, 0);
    }],
    ['digit 0 again plays the module from its start', async () => {
      await pressKey(page, 'Digit0', 48);
      const s = await state(page);
      assert.ok(s.heard < 0.1, `${s.heard} s`);
      await d.waitFor('the module heard again', async () => (await state(page)).report.generationFrames > RATE / 2);
      const again = await state(page);
      assert.ok(again.heard > 0.3, `${again.heard} s`);
      const heard = await d.waitFor('a second heard', () => d.evaluate(page, heardRms(1, again.report.start)));
      const native = Number(childProcess.execFileSync(moduleRms, [module, '1']).toString()) * again.volume;
      assert.ok(Math.abs(20 * Math.log10(heard / native)) <= 1, `${heard} against ${native}`);
    }],
  ];

  const demo = await d.runCases(cases, true);
  await d.stopChromium(chromium);
  running = null;
  const disk = await musicDiskCases(base, musicDisk);
  server.close();
  const passed = demo.passed + disk.passed, failed = demo.failed + disk.failed;
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

// --- The music disk's time window ----------------------------------------------
// The demo on its music-disk skin: the time window shows 00:00 until the
// first key, however long the page has been up, then counts 00:01, 00:02 in
// order, each compared pixel for pixel with the reader's own pass drawn
// natively at that play time (web_time_window).
function publishMusicDisk() {
  const magazine = path.join(workDir, 'musicdisk');
  fs.rmSync(magazine, {recursive: true, force: true});
  fs.cpSync(demoDir, magazine, {recursive: true, dereference: true});
  const ini = path.join(magazine, 'zinbrel.ini');
  const lines = fs.readFileSync(ini, 'latin1').split('\n');
  lines[5] = '1';
  lines[6] = 'musicdisk.skn';
  fs.writeFileSync(ini, lines.join('\n'), 'latin1');
  const site = path.join(workDir, 'musicdisk-site');
  fs.rmSync(site, {recursive: true, force: true});
  childProcess.execFileSync(publishTool, ['--force', '--web-dir', webDir, magazine, site],
    {stdio: ['ignore', 'ignore', 'inherit']});
  const skin = fs.readFileSync(path.join(magazine, 'skins', 'musicdisk.skn'), 'latin1');
  const [, x1, y1, x2, y2] = /<W_TIME\s+X1=(\d+)\s+Y1=(\d+)\s+X2=(\d+)\s+Y2=(\d+)>/i.exec(skin).map(Number);
  return {magazine, site, window: {x1, y1, x2, y2}};
}

// The time window's pixels (x2 and y2 exclusive, as the reader updates it).
function timeWindow(picture, w) {
  const width = w.x2 - w.x1, rgb = Buffer.alloc(width * (w.y2 - w.y1) * 3);
  for (let y = w.y1; y < w.y2; ++y)
    picture.rgb.copy(rgb, (y - w.y1) * width * 3, (y * picture.width + w.x1) * 3, (y * picture.width + w.x2) * 3);
  return {width, height: w.y2 - w.y1, rgb};
}

function expectedTimeWindow(disk, seconds) {
  const out = path.join(workDir, `time-${seconds}.png`);
  childProcess.execFileSync(timeWindowTool, [disk.magazine, String(seconds), out], {stdio: ['ignore', 'ignore', 'inherit']});
  return timeWindow(d.decodePng(fs.readFileSync(out)), disk.window);
}

// Which of `expected` the browser's time window shows now: its index, or the
// first differing pixel against the first of them.
async function shownTime(page, disk, expected) {
  const shown = timeWindow(await d.screenshot(page), disk.window);
  const index = expected.findIndex((e) => d.firstDifference(shown, e) === null);
  return index >= 0 ? index : d.firstDifference(shown, expected[0]);
}

async function musicDiskCases(base, disk) {
  const expected = [0, 1, 2].map((seconds) => expectedTimeWindow(disk, seconds));
  const chromium = await d.launchChromium();
  running = chromium;
  const {page} = chromium;
  const cases = [
    ['before the first key the time window shows 00:00, however long the page is up', async () => {
      const opened = Date.now();
      await d.open(page, base + '/musicdisk/');
      assert.strictEqual(await shownTime(page, disk, expected), 0);
      // A second and more later, after a pass that a pointer move (no gesture)
      // brings, it still shows 00:00.
      await d.waitFor('a second and a half since the page opened', () => Date.now() >= opened + 1500);
      await d.mouse(page, 'mouseMoved', 300, 300);
      assert.strictEqual(await shownTime(page, disk, expected), 0);
      const s = await state(page);
      assert.strictEqual(s.context, 'suspended');
      assert.strictEqual(s.started, false);
    }],
    ['after the first key the time window counts 00:01 and 00:02, in order', async () => {
      // The play time's timer keeps the reader's timer set from now on, so
      // the key's pass is waited for alone.
      const before = await d.passCount(page);
      const key = {code: 'Home', key: 'Home', windowsVirtualKeyCode: 36, nativeVirtualKeyCode: 36};
      await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...key});
      await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
      await d.waitFor('the key\'s pass', () => d.evaluate(page,
        `Module.zinbrel.passes > ${before} && !Module.zinbrel.frameRequested`));
      const seen = [];
      for (const want of [1, 2]) {
        await d.waitFor(`the time window at 00:0${want}`, async () => {
          const shown = await shownTime(page, disk, expected);
          if (typeof shown !== 'number') throw new Error('the time window shows no time of 00:00-00:02: ' + shown);
          if (seen[seen.length - 1] !== shown) seen.push(shown);
          return shown === want;
        });
      }
      // From the key on: 00:00 (unless the first look came a second late),
      // 00:01, 00:02 and nothing else.
      assert.deepStrictEqual(seen, [0, 1, 2].slice(seen[0]), `shown in this order: ${seen.join(', ')}`);
      assert.ok((await state(page)).report.frames > 0, 'the module is heard');
    }],
  ];
  const result = await d.runCases(cases, true);
  await d.stopChromium(chromium);
  running = null;
  return result;
}

let running = null;  // the Chromium to end when the test itself fails
main().catch((error) => {
  console.log('FAILED: ' + (error.stack || error));
  if (running) {
    try { process.kill(-running.child.pid, 'SIGKILL'); } catch (ignored) { /* already gone */ }
  }
  process.exit(1);
});
