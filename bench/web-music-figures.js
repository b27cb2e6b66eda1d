// The web reader's music figures beside their goals, in headless Chromium on
// the demo with effects off and a page of about 1 MB added (published into a
// temporary folder); the music started by a first key:
//   size   zinbrel.js + zinbrel.wasm + zinbrel-worklet.js gzipped (-9),
//          with libopenmpt; goal <= 1.5 MB
//   loads  10 loads of the 1 MB page (a click on its link, then Escape back),
//          each timed from the click to the reader's settled pass, and the
//          gaps meanwhile: render quanta the worklet played from an empty
//          queue; goal 0 gaps (the queue holds 2 s, longer than any load)
//   cpu    CPU of Chromium's processes over 10 s while the music plays, less
//          the same for a Chromium of its own on an empty page, beside the desktop reader's over 10 s
//          on the same magazine (SDL's dummy audio driver, which mixes at the
//          real pace; a private Xvfb display); goal <= 2 x. Where the CPU
//          goes, and the desktop into a real sound server: bench/web-cpu.js
//
// usage: NODE_PATH=/usr/share/nodejs node bench/web-music-figures.js [BUILD_DIR]
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const d = require('../tests/web/devtools.js');
const demo = require('./web_demo.js');

const root = path.resolve(__dirname, '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build'));
const webDir = path.join(build, 'web-build', 'web');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zinbrel-music-figures-'));
const CPU_SECONDS = 10;

function gzipped(file) { return zlib.gzipSync(fs.readFileSync(file), {level: 9}).length; }
function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

// The demo with effects off and data/big.htm of about 1 MB, linked first
// from the index page.
function makeMagazine() {
  const magazine = demo.copyDemoEffectsOff(root, work);
  const paragraph = '<P>' + 'The quick brown fox jumps over the lazy dog and reads on. '.repeat(16) + '\n';
  fs.writeFileSync(path.join(magazine, 'data', 'big.htm'),
    '<HTML><BODY>\n' + paragraph.repeat(Math.ceil((1 << 20) / paragraph.length)) + '</BODY></HTML>\n', 'latin1');
  const index = path.join(magazine, 'data', 'index.htm');
  fs.writeFileSync(index, fs.readFileSync(index, 'latin1').replace('<BODY>', '<BODY>\n<A HREF=big.htm>A big page</A><BR>'),
    'latin1');
  const site = path.join(work, 'site');
  demo.publish(build, webDir, magazine, site);
  return {magazine, site};
}

// A pixel of the link to big.htm on the first page, from zinbrel-render's
// targets and ids picture.
function bigLink(magazine) {
  const ids = path.join(work, 'ids.png');
  const listing = childProcess.execFileSync(path.join(build, 'bin', 'zinbrel-render'),
    ['--targets', '--ids', ids, magazine, path.join(work, 'first.png')]).toString();
  const picture = d.decodeGrey(fs.readFileSync(ids));
  for (const line of listing.split('\n')) {
    const [id, , address] = line.split(' ');
    if (address !== 'big.htm') continue;
    const at = picture.pixels.indexOf(Number(id));
    return {x: at % picture.width + 1, y: Math.floor(at / picture.width)};
  }
  throw new Error('no link to big.htm');
}

function processCpu(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

async function cpuOver(read) {
  const before = read();
  await sleep(CPU_SECONDS * 1000);
  return read() - before;
}

const report = 'ZinbrelSound.reader.report';

async function browserFigures(magazine, site) {
  const server = await d.serve({site});
  const chromium = await d.launchChromium();
  const {page} = chromium;
  try {
    await d.open(page, `http://127.0.0.1:${server.address().port}/site/`);
    await d.key(page, 'Home');  // the first key: it starts the music and moves nothing
    await d.waitFor('a full queue', () => d.evaluate(page, 'ZinbrelSound.reader.queuedFrames() > 1.9 * 44100'));
    const playing = await cpuOver(() => demo.groupCpu(chromium.child.pid));
    const link = bigLink(magazine);
    const gapsBefore = (await d.evaluate(page, report)).gaps;
    const loads = [];
    for (let i = 0; i < 10; ++i) {
      await d.mouse(page, 'mouseMoved', link.x, link.y);
      const start = Date.now();
      await d.click(page, link.x, link.y);
      loads.push(Date.now() - start);
      if (i === 9) break;
      await d.key(page, 'Escape');
    }
    // The worklet reports now and then: the gaps are read from a report made
    // after the loads.
    const end = await d.evaluate(page, 'ZinbrelSound.reader.context.currentTime');
    await d.waitFor('a report after the loads', async () => (await d.evaluate(page, report)).time > end);
    const after = await d.evaluate(page, report);
    const title = await d.screenshot(page);
    fs.writeFileSync(path.join(work, 'last.png'), title.bytes);
    return {playing, loads, gaps: after.gaps - gapsBefore, frames: after.frames};
  } finally {
    await d.stopChromium(chromium);
    server.close();
  }
}

// Chromium of its own on about:blank, its start-up settled (the same
// Chromium navigated there after the loads measured 1.9 % of a core, a fresh
// one 0.5 %: what it kept running would be taken off the tab's figure).
async function blankCpu() {
  const chromium = await d.launchChromium();
  try {
    await sleep(3000);
    return await cpuOver(() => demo.groupCpu(chromium.child.pid));
  } finally {
    await d.stopChromium(chromium);
  }
}

// The desktop reader on the same magazine, its music through SDL's dummy
// audio driver, on a private Xvfb display.
async function desktopCpu(magazine) {
  const display = ':' + (200 + (process.pid % 50));
  const xvfb = childProcess.spawn('Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
    {stdio: 'ignore'});
  try {
    await d.waitFor('Xvfb', () => fs.existsSync(`/tmp/.X11-unix/X${display.slice(1)}`));
    const reader = childProcess.spawn(path.join(build, 'bin', 'Zinbrel'), [magazine],
      {stdio: 'ignore', env: {...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'dummy'}});
    try {
      await sleep(3000);
      return await cpuOver(() => processCpu(reader.pid));
    } finally {
      reader.kill('SIGTERM');
    }
  } finally {
    xvfb.kill('SIGTERM');
  }
}

async function main() {
  const size = ['zinbrel.js', 'zinbrel.wasm', 'zinbrel-worklet.js'].reduce((sum, f) => sum + gzipped(path.join(webDir, f)), 0);
  const {magazine, site} = makeMagazine();
  const bigBytes = fs.statSync(path.join(magazine, 'data', 'big.htm')).size;
  const browser = await browserFigures(magazine, site);
  browser.blank = await blankCpu();
  const desktop = await desktopCpu(magazine);
  const tab = browser.playing - browser.blank;
  console.log(`size    ${(size / 1048576).toFixed(2)} MB gzipped (zinbrel.js + zinbrel.wasm + zinbrel-worklet.js, ` +
    `with libopenmpt)   goal <= 1.5 MB`);
  console.log(`loads   ${browser.loads.length} loads of a ${(bigBytes / 1048576).toFixed(2)} MB page: ` +
    `${browser.loads.join(', ')} ms (longest ${Math.max(...browser.loads)} ms, click to settled pass)`);
  console.log(`gaps    ${browser.gaps} render quanta from an empty queue over those loads   goal 0`);
  console.log(`cpu     Chromium ${(browser.playing / CPU_SECONDS * 100).toFixed(1)} % of a core while the music plays, ` +
    `${(browser.blank / CPU_SECONDS * 100).toFixed(1)} % on an empty page: the tab ${(tab / CPU_SECONDS * 100).toFixed(1)} %; ` +
    `desktop reader ${(desktop / CPU_SECONDS * 100).toFixed(1)} %: ${(tab / desktop).toFixed(2)} x   goal <= 2 x`);
  console.log(`(the last page shown: ${path.join(work, 'last.png')})`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
