// Checks a published folder in headless Chromium: served on 127.0.0.1, its
// first page is what zinbrel-render draws of the same magazine (which must
// have effects off, so there is no intro), and after the first key its
// music is heard. The package test runs it on what the unpacked package's
// zinbrel-publish wrote.
//
// usage: node site_check.js SITE_DIR RENDER MAGAZINE_DIR WORK_DIR
// Prints one line per case and "N passed, N failed".
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');
const d = require('./devtools.js');

const [site, renderTool, magazine, workDir] = process.argv.slice(2);
const X = 400, Y = 300;

async function main() {
  fs.mkdirSync(workDir, {recursive: true});
  const server = await d.serve({site});
  const chromium = await d.launchChromium();
  running = chromium;
  const {page} = chromium;
  const cases = [
    ['the first page is what zinbrel-render draws', async () => {
      await d.open(page, `http://127.0.0.1:${server.address().port}/site/`);
      await d.mouse(page, 'mouseMoved', X, Y);
      const out = path.join(workDir, 'render.png');
      childProcess.execFileSync(renderTool, ['--pointer', `${X},${Y}`, magazine, out], {stdio: 'inherit'});
      const shot = await d.screenshot(page);
      const difference = d.firstDifference(shot, d.decodePng(fs.readFileSync(out)));
      if (difference) {
        fs.writeFileSync(path.join(workDir, 'browser.png'), shot.bytes);
        throw new Error(difference);
      }
    }],
    ['the music is heard after the first key', async () => {
      if (await d.evaluate(page, 'ZinbrelSound.reader.report.frames') !== 0) throw new Error('heard before the key');
      await d.key(page, 'ArrowDown');
      await d.waitFor('the music heard', () => d.evaluate(page,
        'ZinbrelSound.reader.report.frames > 44100 && Module._zinbrel_web_sound_position() > 0.5'));
    }],
  ];
  const {passed, failed} = await d.runCases(cases);
  await d.stopChromium(chromium);
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

let running = null;
main().catch((error) => {
  console.log('FAILED: ' + (error.stack || error));
  if (running) {
    try { process.kill(-running.child.pid, 'SIGKILL'); } catch (ignored) { /* already gone */ }
  }
  process.exit(1);
});
