// The web reader's figures beside their goals, measured in headless Chromium
// on the demo with effects off (published into a temporary folder):
//   size      zinbrel.js + zinbrel.wasm gzipped (-9): goal <= 400 KB without
//             libopenmpt (the reader before its music), <= 1.5 MB with it
//   start     from the bundle's arrival to the first picture shown, the
//             median of 7 loads; goal <= 0.5 s
//   draw      one pass that scrolls the demo's story page a line and draws
//             it again (draw_page, the copy to the console, the canvas's
//             RGBA conversion and putImageData), the mean of 300 passes,
//             beside the same pass of the native reader
//             (BM_MainLoopPass/scroll-story/800x600 of bench_draw_page, SDL's
//             dummy video driver); goal <= 2.5 x
//   idle      CPU of Chromium's processes over 10 s on a still page, beside
//             the same on an empty page, and the reader's passes meanwhile;
//             goal ~0
//
// usage: NODE_PATH=/usr/share/nodejs node bench/web-figures.js [BUILD_DIR]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const devtools = require('../tests/web/devtools.js');
const demo = require('./web_demo.js');

const root = path.resolve(__dirname, '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build'));
const webDir = path.join(build, 'web-build', 'web');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zinbrel-web-figures-'));

function gzipped(file) { return zlib.gzipSync(fs.readFileSync(file), {level: 9}).length; }

// The demo with effects off, its story as the first page, published.
function publish() {
  const magazine = demo.copyDemoEffectsOff(root, work);
  const site = path.join(work, 'site');
  demo.publish(build, webDir, magazine, site);
  const storySite = path.join(work, 'story-site');
  fs.copyFileSync(path.join(magazine, 'data', 'story.htm'), path.join(magazine, 'data', 'index.htm'));
  demo.publish(build, webDir, magazine, storySite);
  return {site, storySite};
}

async function idleCpu(chromium, seconds) {
  const before = demo.groupCpu(chromium.child.pid);
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return (demo.groupCpu(chromium.child.pid) - before) / ((Date.now() - started) / 1000);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// BM_MainLoopPass/scroll-story and BM_DrawPage/demo-story of bench_draw_page
// at 800 x 600, in ms; null without the benchmark.
function nativeFigures() {
  const bench = path.join(build, 'bin', 'bench_draw_page');
  if (!fs.existsSync(bench)) return null;
  const out = childProcess.execFileSync('taskset', ['-c', '2', bench,
    '--benchmark_filter=(scroll-story|demo-story)/800x600$', '--benchmark_format=json', '--benchmark_min_time=1'],
    {stdio: ['ignore', 'pipe', 'ignore']}).toString();
  const ms = (name) => {
    const result = JSON.parse(out).benchmarks.find((b) => b.name.includes(name));
    return result.real_time / (result.time_unit === 'us' ? 1000 : result.time_unit === 'ns' ? 1e6 : 1);
  };
  return {pass: ms('scroll-story'), draw: ms('demo-story')};
}

async function main() {
  const size = gzipped(path.join(webDir, 'zinbrel.js')) + gzipped(path.join(webDir, 'zinbrel.wasm'));
  const {site, storySite} = publish();
  const server = await devtools.serve({demo: site, story: storySite});
  const base = `http://127.0.0.1:${server.address().port}`;
  const chromium = await devtools.launchChromium();
  const {page} = chromium;

  const starts = [], startsReady = [];
  for (let i = 0; i < 7; ++i) {
    await devtools.open(page, base + '/demo/');
    const t = await devtools.evaluate(page, 'Module.zinbrel.times');
    starts.push(t.firstPicture - t.bundleArrived);
    startsReady.push(t.firstPicture - Math.max(t.bundleArrived, t.runtimeReady || t.bundleArrived));
  }

  await devtools.open(page, base + '/story/');
  await devtools.mouse(page, 'mouseMoved', 10, 10);
  await devtools.evaluate(page, `(() => {
    const frame = Module._zinbrel_web_frame, present = Module.zinbrel.present;
    Module.zinbrel.passTimes = [];
    Module.zinbrel.presentTimes = [];
    Module._zinbrel_web_frame = function () {
      const t = performance.now();
      frame();
      Module.zinbrel.passTimes.push(performance.now() - t);
    };
    Module.zinbrel.present = function (...args) {
      const t = performance.now();
      present.apply(this, args);
      Module.zinbrel.presentTimes.push(performance.now() - t);
    };
  })()`);
  for (let i = 0; i < 300; ++i) await devtools.key(page, i % 60 < 30 ? 'ArrowDown' : 'ArrowUp');
  const passes = await devtools.evaluate(page, 'Module.zinbrel.passTimes');
  const presents = await devtools.evaluate(page, 'Module.zinbrel.presentTimes');
  const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
  const browserDraw = mean(passes);
  const putImageData = mean(presents);
  const native = nativeFigures();

  await devtools.open(page, base + '/demo/');
  const passesBefore = await devtools.passCount(page);
  const readerIdle = await idleCpu(chromium, 10);
  const passesIdle = (await devtools.passCount(page)) - passesBefore;
  await page.send('Page.navigate', {url: 'about:blank'});
  await devtools.waitFor('the empty page', () => devtools.evaluate(page, 'document.readyState === "complete"'));
  const blankIdle = await idleCpu(chromium, 10);
  await devtools.stopChromium(chromium);
  server.close();
  fs.rmSync(work, {recursive: true, force: true});

  const ms = (s) => s.toFixed(1) + ' ms';
  console.log(`size     ${(size / 1024).toFixed(0)} KB gzipped (zinbrel.js + zinbrel.wasm)   ` +
              'goal <= 400 KB without libopenmpt, <= 1.5 MB with it');
  console.log(`start    ${ms(median(starts))} from the bundle's arrival to the first picture ` +
              `(${ms(median(startsReady))} from when both bundle and WebAssembly were ready)   goal <= 500 ms`);
  const us = (v) => (v * 1000).toFixed(0) + ' us';
  console.log(`draw     ${us(browserDraw)} a scroll pass in Chromium (${passes.length} passes; ` +
              `${us(putImageData)} of it putImageData)` +
              (native ? `, ${us(native.pass)} the same pass natively (BM_MainLoopPass/scroll-story): ` +
                `${(browserDraw / native.pass).toFixed(2)} x; draw_page alone natively ${us(native.draw)}` : '') +
              '   goal <= 2.5 x');
  console.log(`idle     Chromium ${(readerIdle * 100).toFixed(2)} % of a core on the still page, ` +
              `${(blankIdle * 100).toFixed(2)} % on an empty page; ${passesIdle} passes of the reader in 10 s   goal ~0`);
}

main().catch((error) => {
  console.error(error.stack || error);
  process.exit(1);
});
