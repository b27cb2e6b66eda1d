// What the web benchmarks share: a copy of the demo with effects off (so the
// first page shows without the intro), publishing a magazine with the built
// zinbrel-publish, and the CPU time of a process group.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

// Copies ROOT/demo to WORK/magazine with effects off (line 6 of zinbrel.ini)
// and gives that folder.
function copyDemoEffectsOff(root, work) {
  const magazine = path.join(work, 'magazine');
  fs.cpSync(path.join(root, 'demo'), magazine, {recursive: true, dereference: true});
  const ini = path.join(magazine, 'zinbrel.ini');
  const lines = fs.readFileSync(ini, 'latin1').split('\n');
  lines[5] = '1';
  fs.writeFileSync(ini, lines.join('\n'), 'latin1');
  return magazine;
}

// Publishes MAGAZINE as the site folder SITE with the reader in WEB_DIR.
function publish(build, webDir, magazine, site) {
  childProcess.execFileSync(path.join(build, 'bin', 'zinbrel-publish'), ['--web-dir', webDir, magazine, site]);
  return site;
}

// CPU seconds (user and system) of every process in process group PGID
// (Chromium's), from /proc/PID/stat.
function groupCpu(pgid) {
  let ticks = 0;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8'); } catch (gone) { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(fields[2]) !== pgid) continue;
    ticks += Number(fields[11]) + Number(fields[12]);
  }
  return ticks / 100;
}

module.exports = {copyDemoEffectsOff, publish, groupCpu};
