// The browser's sound output (platform/web/sound.js and sound_worklet.js) in
// headless Chromium on a test page (sound_page.html) whose source writes
// frames that tell where they come from, and whose ear records what reaches
// the destination. Audio starts only after a key, as browsers allow.
//
// Usage: node sound_test.js WEB_SOURCE_DIR
'use strict';
const assert = require('assert');
const path = require('path');
const d = require('./devtools.js');

const RATE = 44100;
const QUEUE_SECONDS = 2;   // as the page asks
// Longer than any page load of the reader in Chromium, so a page load never
// empties the queue.
const BLOCK_MS = 1500;

const [webSource] = process.argv.slice(2);
if (!webSource) {
  console.error('usage: sound_test.js WEB_SOURCE_DIR');
  process.exit(2);
}

async function state(page) { return d.evaluate(page, 'state()'); }

async function pressKey(page) {
  const key = {code: 'KeyA', key: 'a', windowsVirtualKeyCode: 65, nativeVirtualKeyCode: 65};
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...key});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...key});
}

// Waits until the ear has heard `frames` more frames than now (the worklet
// reports only now and then), and gives the state's report.
async function playedMore(page, frames) {
  const from = await d.evaluate(page, 'ear.quanta.length');
  await d.waitFor(`${frames} more frames played`,
    async () => (await d.evaluate(page, 'ear.quanta.length')) >= from + Math.ceil(frames / 128));
  return (await state(page)).report;
}

// Waits until the audio clock has run `seconds` past now.
async function audioTime(page, seconds) {
  const from = (await state(page)).time;
  await d.waitFor(`${seconds} s of audio time`, async () => (await state(page)).time >= from + seconds);
}

// The heard source runs without the silences between them, a run that
// continues the one before across a silence joined to it.
function sourceRuns(runs) {
  const joined = [];
  for (const run of runs) {
    if (run.kind === 'silence') continue;
    const last = joined[joined.length - 1];
    if (last && last.kind === 'source' && run.kind === 'source' && (last.first + last.count) % 4096 === run.first)
      last.count += run.count;
    else joined.push({...run});
  }
  return joined;
}

const cases = [
  ['nothing is mixed or played before the first key', async (page) => {
    const s = await state(page);
    assert.strictEqual(s.context, 'suspended');
    assert.strictEqual(s.decoded, 0);
    assert.strictEqual(s.heard, 0);
    assert.strictEqual(s.report.frames, 0);
    assert.strictEqual(s.timer, false);
  }],

  ['the key starts the source at its first frame, with no gap', async (page) => {
    await pressKey(page);
    await playedMore(page, RATE / 10);
    const runs = sourceRuns(await d.evaluate(page, 'heardRuns(0)'));
    assert.strictEqual(runs[0].kind, 'source', JSON.stringify(runs));
    assert.strictEqual(runs[0].first, 0);
    // Until the queue is full a loaded machine may let it run dry (a gap
    // of silence), but the frames still come in order.
    assert.strictEqual(runs.length, 1, JSON.stringify(runs));
  }],

  ['the heard position follows the wall clock', async (page) => {
    const before = await state(page), start = Date.now();
    await d.waitFor('a second of wall time', () => Date.now() >= start + 1000);
    const after = await state(page), wall = (Date.now() - start) / 1000;
    const rate = (after.heard - before.heard) / wall;
    assert.ok(rate >= 0.9, `heard ${after.heard - before.heard} s in ${wall} s`);
    assert.ok(after.heard <= after.decoded / RATE);
  }],

  ['between the worklet\'s reports the heard position keeps up with what the ear heard', async (page) => {
    // The worklet reports every ~0.74 s; the position in between is counted
    // on by the audio clock, so at any time it is within a few render quanta
    // (and the ear's message delay) of the source frames heard.
    for (let i = 0; i < 8; ++i) {
      await audioTime(page, 0.11);
      const [s, runs] = await d.evaluate(page, '[state(), heardRuns(0)]');
      const heard = runs.reduce((sum, run) => sum + (run.kind === 'source' ? run.count : 0), 0) / RATE;
      assert.ok(Math.abs(s.heard - heard) <= 0.1, `position ${s.heard} s, the ear heard ${heard} s`);
    }
  }],

  ['the queue fills to its length and outlasts a blocked main thread', async (page) => {
    await d.waitFor('a full queue', async () => (await state(page)).queued >= (QUEUE_SECONDS - 0.1) * RATE);
    const from = await d.evaluate(page, 'ear.quanta.length'), gaps = (await state(page)).report.gaps;
    await d.evaluate(page, `block(${BLOCK_MS})`);
    await playedMore(page, RATE / 5);
    const s = await state(page);
    assert.strictEqual(s.report.gaps, gaps);
    const runs = await d.evaluate(page, `heardRuns(${from})`);
    assert.strictEqual(runs.length, 1, JSON.stringify(runs));
    assert.strictEqual(runs[0].kind, 'source');
  }],

  ['a pause keeps the unheard samples and plays them first on resume', async (page) => {
    const from = await d.evaluate(page, 'ear.quanta.length'), gaps = (await state(page)).report.gaps;
    await d.evaluate(page, 'sound.pause()');
    await audioTime(page, 0.05);
    const paused = await state(page);
    await audioTime(page, 0.3);
    const still = await state(page);
    assert.strictEqual(still.report.frames, paused.report.frames, 'nothing plays while paused');
    assert.strictEqual(still.decoded, paused.decoded, 'nothing is mixed while paused');
    assert.strictEqual(still.queued, paused.queued);
    assert.ok(paused.queued > RATE, `${paused.queued} frames kept`);
    await d.evaluate(page, 'sound.play()');
    await playedMore(page, RATE / 5);
    const runs = await d.evaluate(page, `heardRuns(${from})`);
    const heard = sourceRuns(runs);
    assert.strictEqual(heard.length, 1, 'the kept samples continue the heard ones: ' + JSON.stringify(runs));
    assert.ok(runs.some((run) => run.kind === 'silence' && run.count >= RATE * 0.3), JSON.stringify(runs));
    assert.strictEqual((await state(page)).report.gaps, gaps, 'a pause is no gap');
  }],

  ['a clear drops the queue and the new source is heard at once', async (page) => {
    const from = await d.evaluate(page, 'ear.quanta.length');
    const s = await d.evaluate(page, '(() => { source.decoded = 0; sound.clear(); sound.feed(); return state(); })()');
    assert.strictEqual(s.decoded, RATE * 0.05, 'the first 50 ms are mixed at once');
    assert.strictEqual(s.heard, 0);
    await playedMore(page, RATE / 5);
    const runs = sourceRuns(await d.evaluate(page, `heardRuns(${from})`));
    // Perhaps a last bit of the old queue, then the source from its start.
    // Runs count phases modulo 4096, so an old tail that ends just at the
    // end of a cycle joins the new source's run: then the run starts at the
    // tail's phase and reaches phase 0 after 4096 - first frames.
    const last = runs[runs.length - 1];
    const tail = last.first === 0 ? 0 : 4096 - last.first;
    assert.ok(runs.length <= 2 && last.count - tail >= RATE / 5 - 4096, JSON.stringify(runs));
  }],

  ['the gain node applies the volume', async (page) => {
    await d.evaluate(page, 'sound.setVolume(0.25)');
    await audioTime(page, 0.05);
    const from = await d.evaluate(page, 'ear.quanta.length');
    await playedMore(page, RATE / 10);
    const scaled = await d.evaluate(page, `(() => {
      let good = 0, bad = 0;
      for (const q of ear.quanta.slice(${from})) for (let i = 0; i < q.left.length; ++i) {
        const phase = Math.round(q.left[i] * 4 * 8192) - 1;
        if (phase >= 0 && phase < 4096 && q.left[i] === sourceSample(phase) / 4 && q.right[i] === -q.left[i]) ++good;
        else ++bad;
      }
      return [good, bad];
    })()`);
    assert.ok(scaled[0] >= RATE / 10 && scaled[1] === 0, JSON.stringify(scaled));
    await d.evaluate(page, 'sound.setVolume(1)');
  }],

  ['a source that ends drains the queue and counts no gap', async (page) => {
    await d.waitFor('a full queue', async () => (await state(page)).queued >= (QUEUE_SECONDS - 0.1) * RATE);
    const gaps = (await state(page)).report.gaps;
    await d.evaluate(page, 'source.end = source.decoded + 1000');
    await d.waitFor('the queue drained', async () => {
      const s = await state(page);
      return s.report.queued === 0 && !s.timer;
    });
    await audioTime(page, 0.2);
    const s = await state(page);
    assert.strictEqual(s.report.gaps, gaps);
    assert.strictEqual(s.decoded, s.report.generationFrames);
  }],

  ['feeding again after the end plays on', async (page) => {
    const from = await d.evaluate(page, 'ear.quanta.length');
    await d.evaluate(page, 'source.end = Infinity; sound.feed()');
    await playedMore(page, RATE / 10);
    const runs = sourceRuns(await d.evaluate(page, `heardRuns(${from})`));
    assert.ok(runs.length <= 2 && runs[runs.length - 1].count >= RATE / 10 - 4096, JSON.stringify(runs));
    assert.strictEqual((await state(page)).timer, true);
  }],
];

(async () => {
  const server = await d.serve({web: path.resolve(webSource), test: __dirname});
  const chromium = await d.launchChromium();
  let failed = 0, passed = 0;
  try {
    const {page} = chromium;
    await page.send('Page.navigate', {url: `http://127.0.0.1:${server.address().port}/test/sound_page.html`});
    await d.waitFor('the worklet', () => d.evaluate(page, 'typeof sound !== "undefined" && sound.ready'));
    await d.evaluate(page, 'listen()');
    for (const [name, run] of cases) {
      try {
        await run(page);
        ++passed;
        console.log('ok   ' + name);
      } catch (error) {
        ++failed;
        console.log('FAIL ' + name + ': ' + error.message);
        break;  // the cases build on each other
      }
    }
  } finally {
    await d.stopChromium(chromium);
    server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
