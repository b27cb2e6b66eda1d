// Where the CPU goes while music plays: the web reader's tab in headless
// Chromium beside the desktop reader, on the demo with effects off (its
// first module plays from the first key on).
//
// Each case runs for 10 s; every figure is whole-process CPU from
// /proc/PID/stat (utime + stime) over those 10 s, in % of one core. The cases
// alternate, RUNS rounds of them, and the figures are the medians.
//
// Chromium cases (one headless Chromium per case and round, its whole
// process group counted, and each kind of process apart: the browser, the
// renderer, the audio service, the GPU process, the rest; and inside the
// renderer its main thread and its audio threads, from
// /proc/PID/task/TID/schedstat):
//   blank     about:blank: Chromium's own cost with no page
//   floor     a page whose AudioWorklet plays silence (no decoding, no
//             messages) from a first key on: Chromium's audio pipeline alone
//   queue     the reader's sound.js and worklet fed with silence, made by
//             JavaScript, from a first key on: our queue without decoding
//   reader    the web reader on the demo, its music playing after a key
//   reader-before  the same with an earlier build (ZINBREL_WEB_BEFORE)
//   reader-profile the reader under DevTools' CPU profiler (its main thread
//             by function; only when named in ZINBREL_CASES)
//   reader-then-blank  about:blank in the Chromium that played the reader
//             (only when named)
// Desktop cases (the reader on a private Xvfb):
//   dummy     SDL's dummy audio driver (mixes at the real pace, outputs nothing)
//   pulse     SDL's PulseAudio output into a null sink of a PulseAudio server
//             this script starts for itself (its own runtime folder); the
//             server's CPU is given beside
// With a PulseAudio server (it is always started), the Chromium cases run
// twice: without it (Chromium finds no audio device and plays into its fake
// output) and with PULSE_SERVER set, playing into the same null sink.
//
// It also times the decoding: the tab's main-thread time inside the
// reader's mix calls per second of music while it plays, and 30 s of music
// mixed at once at the end, beside libopenmpt's native rendering of the
// same module (bench_sound_decode).
//
// Variants of a Chromium case as NAME@QUERY: floor@rate=48000 (the context's
// rate; 0: the device's own), floor@latency=0.3 (a latency hint in seconds
// instead of 'playback'), queue@shared (the mix gives a view of one array, as
// the reader's gives of its WebAssembly buffer, instead of a new array).
//
// usage: NODE_PATH=/usr/share/nodejs node bench/web-cpu.js [BUILD_DIR] [RUNS]
//   ZINBREL_CASES=blank,reader,dummy,floor@latency=0.3  only these cases
//   ZINBREL_WEB_DIR=DIR     publish with another build of the web reader
//   ZINBREL_WEB_SOURCE=DIR  the sound.js and worklet of the queue case
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const d = require('../tests/web/devtools.js');
const demo = require('./web_demo.js');

const root = path.resolve(__dirname, '..');
const build = path.resolve(process.argv[2] || path.join(root, 'build'));
const RUNS = Number(process.argv[3] || 3);
// ZINBREL_WEB_DIR: another build of the web reader to publish with.
const webDir = process.env.ZINBREL_WEB_DIR || path.join(build, 'web-build', 'web');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zinbrel-web-cpu-'));
const SECONDS = 10;
const HZ = 100;  // USER_HZ of /proc/PID/stat on Linux
// ZINBREL_WEB_BEFORE=DIR: an earlier build of the web reader, measured as
// the case reader-before beside the reader.
const WEB_BEFORE = process.env.ZINBREL_WEB_BEFORE || '';
// ZINBREL_CASES=reader,dummy (for instance) runs only those cases.
const ONLY = process.env.ZINBREL_CASES ? process.env.ZINBREL_CASES.split(',') : null;
const CHROMIUM_CASES = ['blank', 'floor', 'queue', 'reader', ...(WEB_BEFORE ? ['reader-before'] : [])]
  .filter((c) => !ONLY || ONLY.includes(c))
  .concat(ONLY ? ONLY.filter((c) => c === 'reader-profile' || c === 'reader-then-blank') : [])
  .concat(ONLY ? ONLY.filter((c) => c.includes('@')) : []);
const DESKTOP_CASES = ['dummy', 'pulse'].filter((c) => !ONLY || ONLY.includes(c));

function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// --- /proc -------------------------------------------------------------------
function statFields(file) {
  const stat = fs.readFileSync(file, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}
function processTicks(pid) {
  const fields = statFields(`/proc/${pid}/stat`);
  return Number(fields[11]) + Number(fields[12]);
}

// What kind of Chromium process `pid` is, from its command line.
function chromiumKind(pid) {
  // Chromium rewrites its helpers' command lines into one string.
  const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  const type = (args.find((a) => a.startsWith('--type=')) || '').slice(7);
  if (type === '') return 'browser';
  if (type === 'renderer') return 'renderer';
  if (type === 'gpu-process') return 'gpu';
  if (type === 'utility') {
    const sub = (args.find((a) => a.startsWith('--utility-sub-type=')) || '').slice(19);
    if (sub.startsWith('audio.')) return 'audio service';
    if (sub.startsWith('network.')) return 'network';
    if (sub.startsWith('storage.')) return 'storage';
    return 'utility ' + sub;
  }
  return type;
}

// Thread kinds inside a renderer: its main thread, the threads of Web Audio
// (the AudioWorklet's and the output device's), the rest.
function threadKind(pid, tid) {
  if (pid === tid) return 'main';
  const name = fs.readFileSync(`/proc/${pid}/task/${tid}/comm`, 'utf8').trim();
  if (/audio/i.test(name)) return name;
  if (/Compositor/.test(name)) return 'compositor';
  if (/IOThread/.test(name)) return 'io';
  return 'other';
}

// CPU ticks of every process in the group, by kind, and the schedstat
// nanoseconds of each renderer thread kind (threads that end meanwhile are
// lost to it; the process figures are whole).
function groupSample(pgid) {
  const sample = {processes: {}, threads: {}};
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const pid = Number(entry);
    try {
      const fields = statFields(`/proc/${pid}/stat`);
      if (Number(fields[2]) !== pgid) continue;
      const kind = chromiumKind(pid);
      sample.processes[kind] = (sample.processes[kind] || 0) + Number(fields[11]) + Number(fields[12]);
      if (kind !== 'renderer') continue;
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const tid = Number(task);
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const thread = threadKind(pid, tid);
        sample.threads[thread] = (sample.threads[thread] || 0) + ns;
      }
    } catch (gone) { /* the process ended meanwhile */ }
  }
  return sample;
}

// Percent of one core per kind between two samples.
function groupPercent(before, after) {
  const out = {processes: {}, threads: {}, total: 0};
  for (const [kind, ticks] of Object.entries(after.processes)) {
    const share = (ticks - (before.processes[kind] || 0)) / HZ / SECONDS * 100;
    out.processes[kind] = share;
    out.total += share;
  }
  for (const [kind, ns] of Object.entries(after.threads))
    out.threads[kind] = (ns - (before.threads[kind] || 0)) / 1e9 / SECONDS * 100;
  return out;
}

// --- The magazine and the pages ------------------------------------------------
// The demo with effects off (line 6 of zinbrel.ini), and its site.
function makeMagazine() {
  const magazine = demo.copyDemoEffectsOff(root, work);
  const site = path.join(work, 'site');
  demo.publish(build, webDir, magazine, site);
  let before = null;
  if (WEB_BEFORE) {
    before = path.join(work, 'site-before');
    demo.publish(build, WEB_BEFORE, magazine, before);
  }
  return {magazine, site, before};
}

// The floor page and its worklet (silence, nothing else), and the queue page:
// the reader's own sound.js and worklet fed with silence that JavaScript
// makes as the reader's mix does (a new Float32Array per block).
function makePages() {
  const pages = path.join(work, 'pages');
  fs.mkdirSync(pages);
  fs.writeFileSync(path.join(pages, 'silence.js'), `'use strict';
class Silence extends AudioWorkletProcessor { process() { return true; } }
registerProcessor('silence', Silence);
`);
  fs.writeFileSync(path.join(pages, 'floor.html'), `<!DOCTYPE html><title>floor</title><script>
'use strict';
// The reader's 44100 Hz, or ?rate=N (0: the output device's own rate).
const asked = new URLSearchParams(location.search).get('rate');
const rate = asked === null ? 44100 : Number(asked) || undefined;
const latency = new URLSearchParams(location.search).get('latency');
const context = new AudioContext({sampleRate: rate, latencyHint: latency === null ? 'playback' : Number(latency)});
window.ready = false;
context.audioWorklet.addModule('silence.js').then(() => {
  const node = new AudioWorkletNode(context, 'silence', {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
  node.connect(new GainNode(context, {gain: 1})).connect(context.destination);
  window.ready = true;
});
addEventListener('keydown', () => context.resume(), true);
window.running = () => context.state === 'running' && context.currentTime > 0.5;
</script>`);
  // ?shared: the mix gives a view of one array, as the reader's does of its
  // WebAssembly buffer, instead of a new array per call.
  fs.writeFileSync(path.join(pages, 'queue.html'), `<!DOCTYPE html><title>queue</title>
<script src="/web/sound.js"></script><script>
'use strict';
const shared = new URLSearchParams(location.search).has('shared') ? new Float32Array(2 * 44100) : null;
const sound = ZinbrelSound.create({workletUrl: '/web/sound_worklet.js', queueSeconds: 2,
  mix: (frames) => (shared ? shared.subarray(0, 2 * Math.min(frames, 44100)) : new Float32Array(2 * frames))});
sound.listenForFirstGesture(window);
window.running = () => sound.started && sound.queuedFrames() > 1.9 * 44100;
</script>`);
  return pages;
}

// --- Chromium cases ---------------------------------------------------------------
const KEY = {code: 'Home', key: 'Home', windowsVirtualKeyCode: 36, nativeVirtualKeyCode: 36};
async function firstKey(page) {
  await page.send('Input.dispatchKeyEvent', {type: 'rawKeyDown', ...KEY});
  await page.send('Input.dispatchKeyEvent', {type: 'keyUp', ...KEY});
}

// Main-thread milliseconds inside the reader's mix calls, and the frames they
// gave, from here on.
const TIME_MIX = `(() => {
  const sound = ZinbrelSound.reader, mix = sound.mix;
  window.mixTime = {ms: 0, frames: 0};
  sound.mix = (frames) => {
    const start = performance.now();
    const samples = mix(frames);
    window.mixTime.ms += performance.now() - start;
    window.mixTime.frames += samples ? samples.length >> 1 : 0;
    return samples;
  };
  return true;
})()`;

const DECODE_FAST = `(() => {
  const start = performance.now();
  let frames = 0;
  while (frames < 30 * 44100) {
    const got = Module._zinbrel_web_sound_mix(4096);
    if (got === 0) break;
    frames += got;
  }
  return {ms: performance.now() - start, frames};
})()`;

// The main thread's time by function from a DevTools CPU profile: % of one
// core per function (its own time), the largest first.
const PROFILE_INTERVAL_US = 200;
function profileShares(profile) {
  const byName = new Map();
  const seconds = (profile.endTime - profile.startTime) / 1e6;
  const step = new Map();
  for (let i = 0; i < profile.samples.length; ++i) {
    const id = profile.samples[i];
    step.set(id, (step.get(id) || 0) + (profile.timeDeltas[i + 1] || 0));
  }
  for (const node of profile.nodes) {
    const frame = node.callFrame;
    const file = frame.url ? path.basename(frame.url) : '';
    const key = (frame.functionName || '(anonymous)') + (file ? ' ' + file : '');
    byName.set(key, (byName.get(key) || 0) + (step.get(node.id) || 0));
  }
  return [...byName].filter(([key]) => key !== '(idle)').map(([key, us]) => [key, us / 1e6 / seconds * 100])
    .sort((a, b) => b[1] - a[1]).slice(0, 12);
}

async function chromiumCase(name, server, pulse) {
  const saved = process.env.PULSE_SERVER;
  if (pulse) process.env.PULSE_SERVER = pulse.server;
  else delete process.env.PULSE_SERVER;
  const chromium = await d.launchChromium();
  if (saved === undefined) delete process.env.PULSE_SERVER; else process.env.PULSE_SERVER = saved;
  const {page} = chromium;
  const base = `http://127.0.0.1:${server.address().port}`;
  const result = {};
  try {
    if (name.startsWith('reader')) {
      await d.open(page, base + (name === 'reader-before' ? '/site-before/' : '/site/'));
      await d.key(page, 'Home');  // the first key: it starts the music and moves nothing
      await d.waitFor('a full queue', () => d.evaluate(page, 'ZinbrelSound.reader.queuedFrames() > 1.9 * 44100'));
      await d.evaluate(page, TIME_MIX);
    } else if (name !== 'blank') {
      const [file, query] = name.split('@');
      await page.send('Page.navigate', {url: `${base}/pages/${file}.html` + (query ? '?' + query : '')});
      await d.waitFor('the page', () => d.evaluate(page, 'typeof window.running === "function"'));
      await firstKey(page);
      await d.waitFor('sound running', () => d.evaluate(page, 'window.running()'));
      result.latency = await d.evaluate(page, 'typeof context === "undefined" ? null : ' +
        '[context.sampleRate, context.baseLatency, context.outputLatency]');
    }
    if (name === 'reader-then-blank') {
      // As bench/web-music-figures.js measured its empty page: the same
      // Chromium after the reader, navigated to about:blank.
      await page.send('Page.navigate', {url: 'about:blank'});
      await sleep(2000);
    }
    await sleep(1000);  // start-up work of the case settles
    if (name === 'reader-profile') {
      await page.send('Profiler.enable');
      await page.send('Profiler.setSamplingInterval', {interval: PROFILE_INTERVAL_US});
      await page.send('Profiler.start');
    }
    const before = groupSample(chromium.child.pid), serverBefore = pulse ? processTicks(pulse.child.pid) : 0;
    await sleep(SECONDS * 1000);
    if (name === 'reader-profile') result.profile = profileShares((await page.send('Profiler.stop')).profile);
    Object.assign(result, groupPercent(before, groupSample(chromium.child.pid)));
    if (pulse) result.server = (processTicks(pulse.child.pid) - serverBefore) / HZ / SECONDS * 100;
    if (name.startsWith('reader') && name !== 'reader-then-blank') {
      const timed = await d.evaluate(page, 'window.mixTime');
      result.mixPerSecond = timed.ms / (timed.frames / 44100) / 1000 * 100;  // % of a core
      // The gaps from a report made after the measurement (the worklet
      // reports now and then).
      const end = await d.evaluate(page, 'ZinbrelSound.reader.context.currentTime');
      await d.waitFor('a report', async () => (await d.evaluate(page, 'ZinbrelSound.reader.report')).time > end);
      result.gaps = (await d.evaluate(page, 'ZinbrelSound.reader.report')).gaps;
      // The WebAssembly's decoding alone, at full speed: 30 s of music mixed
      // in the calls the timer makes, beside bench_sound_decode's native 60 s.
      const fast = await d.evaluate(page, DECODE_FAST);
      result.decodePerSecond = fast.ms / (fast.frames / 44100) / 1000 * 100;
    }
  } finally {
    await d.stopChromium(chromium);
  }
  return result;
}

// --- Desktop cases ------------------------------------------------------------------
function freeDisplay() {
  for (let n = 241; n <= 249; ++n)
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return ':' + n;
  for (let n = 200; n <= 240; ++n)
    if (!fs.existsSync(`/tmp/.X11-unix/X${n}`) && !fs.existsSync(`/tmp/.X${n}-lock`)) return ':' + n;
  throw new Error('no free display number');
}

async function startXvfb() {
  const display = freeDisplay();
  const child = childProcess.spawn('Xvfb', [display, '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {stdio: 'ignore'});
  await d.waitFor('Xvfb', () => fs.existsSync(`/tmp/.X11-unix/X${display.slice(1)}`));
  return {display, child};
}

// A PulseAudio server of this script's own with one null sink as its default.
async function startPulse() {
  const home = path.join(work, 'pulse');
  fs.mkdirSync(home, {recursive: true});
  const socket = path.join(home, 'native');
  const child = childProcess.spawn('pulseaudio', ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no',
    '--disallow-module-loading', '--log-target=stderr', '-L', 'module-null-sink sink_name=zinbrel_null',
    '-L', `module-native-protocol-unix socket=${socket} auth-anonymous=1`],
  {stdio: 'ignore', env: {...process.env, HOME: home, XDG_RUNTIME_DIR: home, XDG_CONFIG_HOME: home}});
  await d.waitFor('the PulseAudio server', () => {
    if (child.exitCode !== null) throw new Error('pulseaudio ended');
    return fs.existsSync(socket);
  });
  return {child, server: 'unix:' + socket};
}

// Whether a client of `pulse` plays into its sink now.
function pulsePlaying(pulse) {
  const out = childProcess.execFileSync('pactl', ['list', 'short', 'sink-inputs'],
    {env: {...process.env, PULSE_SERVER: pulse.server}}).toString();
  return out.trim().length > 0;
}

async function desktopCase(name, magazine, x, pulse) {
  const env = {...process.env, DISPLAY: x.display};
  if (name === 'dummy') env.SDL_AUDIODRIVER = 'dummy';
  else { env.SDL_AUDIODRIVER = 'pulseaudio'; env.PULSE_SERVER = pulse.server; }
  const reader = childProcess.spawn(path.join(build, 'bin', 'Zinbrel'), [magazine], {stdio: 'ignore', env});
  try {
    if (name === 'pulse') await d.waitFor('the reader playing into the sink', () => pulsePlaying(pulse));
    await sleep(3000);  // start-up work settles
    const readerBefore = processTicks(reader.pid), pulseBefore = processTicks(pulse.child.pid);
    await sleep(SECONDS * 1000);
    return {total: (processTicks(reader.pid) - readerBefore) / HZ / SECONDS * 100,
      server: (processTicks(pulse.child.pid) - pulseBefore) / HZ / SECONDS * 100};
  } finally {
    reader.kill('SIGTERM');
    await new Promise((resolve) => (reader.exitCode !== null ? resolve() : reader.once('exit', resolve)));
  }
}

// libopenmpt's native rendering of the module the reader plays first: % of a
// core per second of music.
function nativeDecode(magazine) {
  const skin = fs.readFileSync(path.join(magazine, 'skins', 'psychedelic.skn'), 'latin1');
  const module = path.join(magazine, 'skins', /<S_MUSIC\s+PL=([^\s>]+)/i.exec(skin)[1]);
  const out = childProcess.execFileSync(path.join(build, 'bin', 'bench_sound_decode'), [module, '60']).toString();
  return Number(out.trim());
}

// --- The rounds ----------------------------------------------------------------------
async function main() {
  const {magazine, site, before} = makeMagazine();
  const pages = makePages();
  const server = await d.serve({site, 'site-before': before, pages,
    web: process.env.ZINBREL_WEB_SOURCE || path.join(root, 'platform', 'web')});
  const x = await startXvfb();
  const pulse = await startPulse();
  const results = {};
  const record = (name, value) => { (results[name] = results[name] || []).push(value); };
  try {
    for (let run = 0; run < RUNS; ++run) {
      for (const name of CHROMIUM_CASES) {
        record(name, await chromiumCase(name, server, null));
        record(name + '+pulse', await chromiumCase(name, server, pulse));
      }
      for (const name of DESKTOP_CASES) record(name, await desktopCase(name, magazine, x, pulse));
      process.stderr.write(`round ${run + 1} of ${RUNS} done\n`);
    }
  } finally {
    pulse.child.kill('SIGTERM');
    x.child.kill('SIGTERM');
    server.close();
  }
  report(results, magazine);
  fs.rmSync(work, {recursive: true, force: true});
}

function fmt(value) { return value === undefined || Number.isNaN(value) ? '-' : value.toFixed(2); }

function report(results, magazine) {
  const has = (name) => results[name] !== undefined;
  const med = (name, pick) => (has(name) ? median(results[name].map(pick)) : NaN);
  console.log(`Medians of ${RUNS} alternated runs, ${SECONDS} s each, % of one core (${os.cpus().length} cores, ` +
    `load ${os.loadavg()[0].toFixed(2)} at the end)`);
  const kinds = new Set(), threads = new Set();
  const chromiumCases = Object.keys(results).filter((name) => results[name][0].processes);
  for (const name of chromiumCases) {
    for (const r of results[name]) {
      Object.keys(r.processes).forEach((k) => kinds.add(k));
      Object.keys(r.threads).forEach((k) => threads.add(k));
    }
  }
  console.log(['case', 'Chromium', ...kinds, ...[...threads].map((t) => 'renderer ' + t), 'PulseAudio'].join(' | '));
  for (const name of chromiumCases) {
    console.log([name, fmt(med(name, (r) => r.total)), ...[...kinds].map((k) => fmt(med(name, (r) => r.processes[k] || 0))),
      ...[...threads].map((t) => fmt(med(name, (r) => r.threads[t] || 0))), fmt(med(name, (r) => r.server)),
      results[name][0].latency ? 'rate, base and output latency ' + JSON.stringify(results[name][0].latency) : ''].join(' | '));
  }
  for (const name of DESKTOP_CASES)
    console.log(`desktop ${name}: reader ${fmt(med(name, (r) => r.total))}, PulseAudio server ${fmt(med(name, (r) => r.server))}`);
  if (has('reader')) {
    console.log(`decoding: the tab's mix calls ${fmt(med('reader', (r) => r.mixPerSecond))} (fake output) / ` +
      `${fmt(med('reader+pulse', (r) => r.mixPerSecond))} (null sink) % of a core per second of music, ` +
      `${fmt(med('reader', (r) => r.decodePerSecond))} mixing 30 s at once; native libopenmpt ` +
      `${fmt(nativeDecode(magazine))}`);
    console.log(`gaps while measuring: ${results.reader.map((r) => r.gaps).join(', ')} / ` +
      `${results['reader+pulse'].map((r) => r.gaps).join(', ')}`);
  }
  const less = (name, base) => med(name, (r) => r.total) - med(base, (r) => r.total);
  const dummy = med('dummy', (r) => r.total), sink = med('pulse', (r) => r.total);
  for (const name of ['floor', 'queue', 'reader', 'reader-before']) {
    if (!has(name) || !has('blank')) continue;
    const fake = less(name, 'blank'), pulse = less(name + '+pulse', 'blank+pulse');
    console.log(`${name} less blank: ${fmt(fake)} (fake output) = ${fmt(fake / dummy)} x the desktop's dummy; ` +
      `${fmt(pulse)} (null sink) = ${fmt(pulse / sink)} x the desktop's into the sink`);
  }
  if (has('reader+pulse') && has('pulse')) {
    const withServer = (name) => med(name, (r) => r.total + r.server);
    const tab = withServer('reader+pulse') - withServer('blank+pulse'), desktop = withServer('pulse');
    console.log(`with the PulseAudio server's own CPU counted on both sides: the tab ${fmt(tab)}, the desktop ` +
      `reader ${fmt(desktop)}: ${fmt(tab / desktop)} x`);
  }
  if (has('reader-profile')) {
    console.log("the reader's main thread by DevTools' profiler (first run, without a server), % of one core:");
    for (const [key, share] of results['reader-profile'][0].profile) console.log(`  ${share.toFixed(3)}  ${key}`);
  }
  console.log('goal: the tab (reader less blank) <= 2 x the desktop reader');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
