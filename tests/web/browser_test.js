// The web reader in headless Chromium, against the desktop's preview tool.
//
// Publishes magazines with zinbrel-publish (the demo, the demo with
// a page of links of the test's own, and broken copies), serves them on 127.0.0.1, drives
// Debian's Chromium through its DevTools protocol (Debian's `ws` package),
// and compares a screenshot of the canvas as the page shows it with what
// `zinbrel-render --pointer X,Y` draws for the same state, pixel for pixel.
// The magazines have effects off, so the first page comes without intro,
// except the one that tests the intro.
//
// usage: node browser_test.js RENDER PUBLISH WEB_DIR DEMO_DIR WORK_DIR
// Prints one line per case and "N passed, N failed"; exit status 1 when a
// case failed.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const {decodePng, firstDifference, decodeGrey, serve, waitFor, Connection, getJson, launchChromium, stopChromium,
  evaluate, settled, passCount, screenshot, framePoint, mouse, click, key, wheel, open, runCases} = require('./devtools.js');

const [renderTool, publishTool, webDir, demoDir, workDir] = process.argv.slice(2);

// --- zinbrel-render ---------------------------------------------------------
let renders = 0;
function render(magazine, args) {
  const out = path.join(workDir, `render-${++renders}.png`);
  childProcess.execFileSync(renderTool, [...args, magazine, out], {stdio: ['ignore', 'ignore', 'inherit']});
  return decodePng(fs.readFileSync(out));
}

// The page links and external addresses of the first page: id, kind,
// address, and one pixel of each from the ids picture.
function targets(magazine, page) {
  const ids = path.join(workDir, `ids-${++renders}.png`);
  const args = page ? ['--page', page] : [];
  const listing = childProcess.execFileSync(renderTool, [...args, '--targets', '--ids', ids, magazine,
    path.join(workDir, `targets-${renders}.png`)]).toString();
  const grey = fs.readFileSync(ids);
  const picture = decodeGrey(grey);
  const found = [];
  for (const line of listing.split('\n')) {
    const [id, kind, address] = line.split(' ');
    if (!id || (kind !== '1' && kind !== '2')) continue;
    const at = picture.pixels.indexOf(Number(id));
    if (at < 0) continue;
    // The middle of the link's first run of pixels on its first row ...
    let end = at;
    while (picture.pixels[end + 1] === Number(id) && (end + 1) % picture.width !== 0) ++end;
    // ... and the middle of its rows in that column.
    const x = ((at + end) >> 1) % picture.width, top = Math.floor(at / picture.width);
    let bottom = top;
    while (bottom + 1 < picture.height && picture.pixels[(bottom + 1) * picture.width + x] === Number(id)) ++bottom;
    found.push({id: Number(id), kind: Number(kind), address, x, y: (top + bottom) >> 1});
  }
  return found;
}

// --- The cases -----------------------------------------------------------------
// The demo skin's Page Down moves by its text window's height (448 rows) less
// one font row (23).
const DEMO_PAGE_STEP = 425;
// Chromium's wheel notch, 100 pixels of deltaY, scrolls the desktop's 30.
const NOTCH_DELTA = 100, NOTCH_PIXELS = 30;

// The canvas's box in CSS pixels (left, top, width, height) and its
// image-rendering, once the page has laid it out.
async function expectBox(page, box, rendering) {
  const shown = await waitFor('the canvas laid out', () => evaluate(page, `(() => {
    const c = document.getElementById('zinbrel-frame'), r = c.getBoundingClientRect();
    return !c.hidden && [r.left, r.top, r.width, r.height, c.style.imageRendering];
  })()`));
  if (JSON.stringify(shown) !== JSON.stringify([...box, rendering]))
    throw new Error(`the canvas is ${JSON.stringify(shown)}, not ${JSON.stringify([...box, rendering])}`);
}

// Every second pixel of every second row: a frame shown at k = 2 back at
// its own size.
function halved(shot) {
  const width = shot.width / 2, height = shot.height / 2, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      shot.rgb.copy(rgb, (y * width + x) * 3, ((2 * y) * shot.width + 2 * x) * 3, ((2 * y) * shot.width + 2 * x) * 3 + 3);
  return {width, height, rgb, bytes: shot.bytes};
}

// The reader's own messages.
const NO_INI_TEXT = 'Cannot open config file, using default values...';
const NO_FIRST_TEXT = 'Cannot load "index.htm"';
// The text of the page's message boxes, "" while the page is not there yet.
const BOX_TEXT = '((boxes) => boxes ? boxes.textContent : "")(document.getElementById("zinbrel-boxes"))';

// On a difference the screenshot is kept in WORK_DIR, beside the renders.
let failures = 0;
function expectSame(shot, expected) {
  const difference = firstDifference(shot, expected);
  if (!difference) return;
  const kept = path.join(workDir, `browser-${++failures}.png`);
  fs.writeFileSync(kept, shot.bytes);
  throw new Error(`${difference} (the screenshot: ${kept}, zinbrel-render's: render-${renders}.png)`);
}

// A copy of the demo with effects off (line 6 of zinbrel.ini), published;
// the fixture and the broken magazines are made from it.
function copyDemo(name, port) {
  const magazine = path.join(workDir, name);
  fs.rmSync(magazine, {recursive: true, force: true});
  fs.cpSync(demoDir, magazine, {recursive: true, dereference: true});
  const ini = path.join(magazine, 'zinbrel.ini');
  const lines = fs.readFileSync(ini, 'latin1').split('\n');
  if (name !== 'intro') lines[5] = '1';
  fs.writeFileSync(ini, lines.join('\n'), 'latin1');
  // Without zinbrel.ini: the defaults (intro and full screen on) after a box.
  if (name === 'noini') fs.rmSync(ini);
  // Without the first page the reader cannot start.
  if (name === 'nofirst') fs.rmSync(path.join(magazine, 'data', 'index.htm'));
  if (name === 'fixture') {
    const data = path.join(magazine, 'data');
    fs.writeFileSync(path.join(data, 'webtest.htm'), '<HTML><BODY>\n' +
      '<P><A HREF="file:///etc/hostname">A file on this machine</A><BR>\n' +
      `<P><A HREF="http://127.0.0.1:${port}/opened.html">A web page</A><BR>\n</BODY></HTML>\n`, 'latin1');
    const index = path.join(data, 'index.htm');
    fs.writeFileSync(index, fs.readFileSync(index, 'latin1')
      .replace('<BODY>', '<BODY>\n<A HREF=webtest.htm>Browser tests</A><BR>'), 'latin1');
  }
  const site = path.join(workDir, name + '-site');
  fs.rmSync(site, {recursive: true, force: true});
  // The magazine without a first page is published all the same: its check
  // finds that error.
  const force = name === 'nofirst' ? ['--force'] : [];
  childProcess.execFileSync(publishTool, [...force, '--web-dir', webDir, magazine, site],
    {stdio: ['ignore', 'ignore', name === 'nofirst' ? 'ignore' : 'inherit']});
  return [magazine, site];
}

async function main() {
  fs.mkdirSync(workDir, {recursive: true});
  const roots = {};
  const server = await serve(roots);
  const port = server.address().port;
  const base = `http://127.0.0.1:${port}`;
  const [demoMagazine, demoSite] = copyDemo('demo', port);
  const [fixtureMagazine, fixtureSite] = copyDemo('fixture', port);
  const [noIniMagazine, noIniSite] = copyDemo('noini', port);
  const [, noFirstSite] = copyDemo('nofirst', port);
  const [introMagazine, introSite] = copyDemo('intro', port);
  roots.demo = demoSite;
  roots.fixture = fixtureSite;
  roots.noini = noIniSite;
  roots.nofirst = noFirstSite;
  roots.intro = introSite;
  const chromium = await launchChromium();
  running = chromium;
  const {page, browser} = chromium;
  const demoLinks = targets(demoMagazine);
  const pageLink = demoLinks.find((t) => t.kind === 1);
  const fixtureLinks = targets(fixtureMagazine, 'webtest.htm');
  const fileLink = fixtureLinks.find((t) => t.address.startsWith('file:'));
  const webLink = fixtureLinks.find((t) => t.address.startsWith('http:'));
  const fixturePage = targets(fixtureMagazine).find((t) => t.address === 'webtest.htm');
  const X = 400, Y = 300;

  const cases = [
    ['the first page of the demo', async () => {
      await open(page, base + '/demo/');
      await mouse(page, 'mouseMoved', X, Y);
      expectSame(await screenshot(page), render(demoMagazine, ['--pointer', `${X},${Y}`]));
    }],
    ['a click on a page link', async () => {
      await open(page, base + '/demo/');
      await click(page, pageLink.x, pageLink.y);
      expectSame(await screenshot(page),
        render(demoMagazine, ['--page', pageLink.address, '--pointer', `${pageLink.x},${pageLink.y}`]));
    }],
    ['Page Down', async () => {
      await open(page, base + '/demo/');
      await click(page, pageLink.x, pageLink.y);
      await key(page, 'PageDown');
      expectSame(await screenshot(page), render(demoMagazine, ['--page', pageLink.address, '--scroll',
        String(DEMO_PAGE_STEP), '--pointer', `${pageLink.x},${pageLink.y}`]));
    }],
    ['Escape goes back', async () => {
      await open(page, base + '/demo/');
      await click(page, pageLink.x, pageLink.y);
      await key(page, 'Escape');
      expectSame(await screenshot(page), render(demoMagazine, ['--pointer', `${pageLink.x},${pageLink.y}`]));
    }],
    ['the wheel: a notch of deltaY 100 scrolls 30 pixels', async () => {
      await open(page, base + '/demo/');
      await click(page, pageLink.x, pageLink.y);
      await mouse(page, 'mouseMoved', X, Y);
      await wheel(page, X, Y, NOTCH_DELTA);
      expectSame(await screenshot(page), render(demoMagazine, ['--page', pageLink.address, '--scroll',
        String(NOTCH_PIXELS), '--pointer', `${X},${Y}`]));
    }],
    ['a file:// link is not opened', async () => {
      await open(page, base + '/fixture/');
      await click(page, fixturePage.x, fixturePage.y);
      const tabsBefore = (await browser.send('Target.getTargets')).targetInfos.filter((t) => t.type === 'page').length;
      await click(page, fileLink.x, fileLink.y);
      // The allowed address after it opens a tab: once that tab is there,
      // the file:// one would have been too. The new tab hides the reader's,
      // whose animation frames stop until it is in front again.
      await mouse(page, 'mouseMoved', webLink.x, webLink.y);
      await mouse(page, 'mousePressed', webLink.x, webLink.y, 'left', 1);
      await page.send('Input.dispatchMouseEvent', {type: 'mouseReleased', ...(await framePoint(page, webLink.x,
        webLink.y)), button: 'left', clickCount: 1});
      const pages = await waitFor('the tab of the allowed address', async () => {
        const infos = (await browser.send('Target.getTargets')).targetInfos.filter((t) => t.type === 'page');
        return infos.length > tabsBefore && infos;
      });
      if (pages.length !== tabsBefore + 1) throw new Error(`${pages.length - tabsBefore} tabs opened, not 1`);
      if (pages.some((t) => t.url.startsWith('file:'))) throw new Error('the file:// address was opened');
      const opened = pages.find((t) => t.url.startsWith(webLink.address));
      if (!opened) throw new Error('the allowed address did not open: ' + pages.map((t) => t.url).join(' '));
      const tab = new Connection((await getJson(chromium.port, '/json/list')).find((t) => t.id === opened.targetId)
        .webSocketDebuggerUrl);
      await tab.opened;
      await waitFor('the opened tab to load', () => evaluate(tab, 'document.readyState === "complete"'));
      if (await evaluate(tab, 'window.opener !== null')) throw new Error('the new tab has an opener');
      tab.close();
      await browser.send('Target.closeTarget', {targetId: opened.targetId});
      const before = await passCount(page);
      await page.send('Page.bringToFront');
      await mouse(page, 'mouseMoved', webLink.x, webLink.y);
      await settled(page, before);
      expectSame(await screenshot(page),
        render(fixtureMagazine, ['--page', 'webtest.htm', '--pointer', `${webLink.x},${webLink.y}`]));
    }],
    ['F11 full screen on and off; Escape leaves it', async () => {
      await open(page, base + '/demo/');
      await mouse(page, 'mouseMoved', X, Y);
      await key(page, 'F11');
      await waitFor('full screen', () => evaluate(page, 'document.fullscreenElement !== null'));
      expectSame(await screenshot(page), render(demoMagazine, ['--pointer', `${X},${Y}`]));
      await key(page, 'F11');
      await waitFor('the window again', () => evaluate(page, 'document.fullscreenElement === null'));
      await key(page, 'F11');
      await waitFor('full screen again', () => evaluate(page, 'document.fullscreenElement !== null'));
      // Escape leaves full screen and does not go back in the history.
      await key(page, 'Escape');
      await waitFor('the window after Escape', () => evaluate(page, 'document.fullscreenElement === null'));
      expectSame(await screenshot(page), render(demoMagazine, ['--pointer', `${X},${Y}`]));
      await key(page, 'F11');
      await waitFor('full screen after Escape', () => evaluate(page, 'document.fullscreenElement !== null'));
      await key(page, 'F11');
      await waitFor('the window at the end', () => evaluate(page, 'document.fullscreenElement === null'));
    }],
    ['a right click copies the link address', async () => {
      await open(page, base + '/fixture/');
      await click(page, fixturePage.x, fixturePage.y);
      await browser.send('Browser.grantPermissions', {origin: base,
        permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite']});
      await evaluate(page, 'navigator.clipboard.writeText("-")');
      await click(page, webLink.x, webLink.y, 'right');
      const copied = await waitFor('the copied address', async () => {
        const text = await evaluate(page, 'navigator.clipboard.readText()');
        return text !== '-' && text;
      });
      if (copied !== webLink.address) throw new Error(`copied "${copied}", not "${webLink.address}"`);
      expectSame(await screenshot(page),
        render(fixtureMagazine, ['--page', 'webtest.htm', '--pointer', `${webLink.x},${webLink.y}`]));
    }],
    ['k = 2 at a device pixel ratio of 2: every frame pixel 2 x 2 device pixels, clicks mapped back', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', {width: 1000, height: 800, deviceScaleFactor: 2,
        mobile: false});
      try {
        await open(page, base + '/demo/');
        await expectBox(page, [100, 100, 800, 600], 'pixelated');
        await click(page, pageLink.x, pageLink.y);
        expectSame(halved(await screenshot(page)),
          render(demoMagazine, ['--page', pageLink.address, '--pointer', `${pageLink.x},${pageLink.y}`]));
      } finally {
        await page.send('Emulation.clearDeviceMetricsOverride');
      }
    }],
    ['k = 1 at a device pixel ratio of 2 when 2 does not fit', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', {width: 700, height: 500, deviceScaleFactor: 2,
        mobile: false});
      try {
        await open(page, base + '/demo/');
        // 1400 x 1000 device pixels hold 800 x 600 once: 400 x 300 CSS pixels.
        await expectBox(page, [150, 100, 400, 300], 'pixelated');
      } finally {
        await page.send('Emulation.clearDeviceMetricsOverride');
      }
    }],
    ['below k = 1 a smooth downscale, clicks mapped back', async () => {
      await page.send('Emulation.setDeviceMetricsOverride', {width: 640, height: 500, deviceScaleFactor: 1,
        mobile: false});
      // Whole CSS pixels, as mouse events report them.
      const at = {x: Math.round(pageLink.x * 0.8), y: 10 + Math.round(pageLink.y * 0.8)};
      try {
        await open(page, base + '/demo/');
        // 0.8 of the frame: 640 x 480, centred in 500 rows.
        await expectBox(page, [0, 10, 640, 480], 'auto');
        for (const [type, button] of [['mouseMoved', 'none'], ['mousePressed', 'left'], ['mouseReleased', 'left']]) {
          const before = await passCount(page);
          await page.send('Input.dispatchMouseEvent', {type, ...at, button, clickCount: button === 'none' ? 0 : 1});
          await settled(page, before);
        }
      } finally {
        await page.send('Emulation.clearDeviceMetricsOverride');
      }
      const mapped = [Math.floor(at.x / 0.8), Math.floor((at.y - 10) / 0.8)];
      expectSame(await screenshot(page),
        render(demoMagazine, ['--page', pageLink.address, '--pointer', `${mapped[0]},${mapped[1]}`]));
    }],
    ['the demo as published, intro on: a key ends the intro, then the first page', async () => {
      await open(page, base + '/intro/');
      await key(page, 'Escape');  // ends the intro, and is dropped
      await mouse(page, 'mouseMoved', X, Y);
      await waitFor('the first page', () => evaluate(page, '!Module.zinbrel.frameRequested && !Module.zinbrel.timer'));
      expectSame(await screenshot(page), render(introMagazine, ['--pointer', `${X},${Y}`]));
    }],
    ['without zinbrel.ini: a box in the page, then the intro and the first page', async () => {
      await page.send('Page.navigate', {url: base + '/noini/'});
      await waitFor('the box', () => evaluate(page,
        `${BOX_TEXT}.includes(${JSON.stringify(NO_INI_TEXT)})`));
      await waitFor('the intro', () => evaluate(page, 'Module.zinbrel.passes > 0'));
      // The default asks for full screen, which a page only gets from a key.
      if (await evaluate(page, 'document.fullscreenElement !== null')) throw new Error('full screen without a key');
      await key(page, 'Escape');  // ends the intro, and is dropped
      await mouse(page, 'mouseMoved', X, Y);
      await waitFor('the first page', () => evaluate(page,
        '!Module.zinbrel.frameRequested && !Module.zinbrel.timer'));
      expectSame(await screenshot(page), render(noIniMagazine, ['--pointer', `${X},${Y}`]));
    }],
    ['without index.htm: the fatal box in the page and no reader', async () => {
      await page.send('Page.navigate', {url: base + '/nofirst/'});
      await waitFor('the box', () => evaluate(page,
        `${BOX_TEXT}.includes(${JSON.stringify(NO_FIRST_TEXT)})`));
      if (await evaluate(page, 'Module.zinbrel.passes !== 0')) throw new Error('the reader ran a pass');
    }],
    ['F4 ends the reader; the end page opens it again', async () => {
      await open(page, base + '/demo/');
      const origin = await evaluate(page, 'performance.timeOrigin');
      await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', code: 'F4', key: 'F4', windowsVirtualKeyCode: 115});
      await waitFor('the end page', () => evaluate(page, '!document.getElementById("zinbrel-end").hidden'));
      await evaluate(page, 'document.querySelector("#zinbrel-end button").click()');
      await waitFor('the page loaded again', async () =>
        (await evaluate(page, 'performance.timeOrigin')) !== origin);
      await open(page, base + '/demo/');
    }],
  ];

  const {passed, failed} = await runCases(cases);
  await stopChromium(chromium);
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

let running = null;  // the Chromium to end when the test itself fails
main().catch((error) => {
  console.log('FAILED: ' + (error.stack || error));
  if (running) {
    try { process.kill(-running.child.pid, 'SIGKILL'); } catch (ignored) { /* already gone */ }
  }
  process.exit(1);
});
