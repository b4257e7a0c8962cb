// SPDX-License-Identifier: MIT
// The page's figures beside the native launcher's, on the same programs and tapes:
//   the page's files gzip-compressed (at most 6 MB),
//   the first screen of the start-up dialogue after the page's load (within 1.5 s),
//   the intro's frames a second on the real clock (70, whole frames), the canvas scaled to the
//   page and at scale 1,
//   a program waiting for a key, in parts of a core (under 1%; under 0.5% with nothing blinking).
// Run by `scripts/web.sh bench` after the page and the native build are built.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import * as driver from '../../tests/web/page_driver.mjs';

const kRuns = 5;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

function pageSize() {
  let raw = 0, packed = 0;
  for (const name of fs.readdirSync(driver.webDir)) {
    const bytes = fs.readFileSync(path.join(driver.webDir, name));
    raw += bytes.length;
    packed += zlib.gzipSync(bytes, {level: 9}).length;
  }
  return {raw, packed};
}

async function open(b, server, options) {
  const {page} = await driver.openPage(b, server.url, driver.query(options));
  return page;
}

// From the start of the page's load to its first picture of the start-up dialogue.
async function pageFirstScreen(b, server) {
  const times = [];
  for (let i = 0; i < kRuns; i++) {
    const page = await open(b, server, {program: 'boot'});
    await page.waitForFunction(() => window.Module.firstFrameAt !== undefined &&
                               document.getElementById('text-screen').textContent.trim() !== '');
    times.push(await page.evaluate(() => window.Module.firstFrameAt));
    await page.close();
  }
  return median(times);
}

// The native launcher: from its start to its first frame, on the frame log of a real-clock run.
function nativeFirstScreen() {
  const times = [];
  for (let i = 0; i < kRuns; i++) {
    const dir = driver.scratchDir('bench-first');
    const started = process.hrtime.bigint();
    driver.runNative(dir, 'idle quit', ['--clock=real', '--frames=log', '--log=' + path.join(dir, 'log'), 'boot']);
    const wall = Number(process.hrtime.bigint() - started) / 1e6;
    const first = fs.readFileSync(path.join(dir, 'log'), 'utf8').split('\n').find((l) => / frame \d+ /.test(l));
    times.push(first ? Number(first.split(' ')[0]) : wall);
  }
  return median(times);
}

function framesPerSecond(logText) {
  const at = logText.split('\n').filter((l) => / frame \d+ /.test(l)).map((l) => Number(l.split(' ')[0]));
  if (at.length < 3) return 0;
  return (at.length - 2) * 1000 / (at[at.length - 1] - at[1]);
}

// The intro on the real clock: the machine's frames (its frame log) and the pictures the page drew,
// with the page's own options (scale=1, say).
async function pageIntro(b, server, options = {}) {
  const page = await open(b, server, {program: 'SGZ32.exe SGZ30.exe', frames: 'log', ...options});
  await driver.waitForEnd(page);
  const log = await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile('/output/events.log')));
  const drawn = await page.evaluate(() => {
    const m = window.Module;
    return (m.pageState().framesDrawn - 1) * 1000 / (m.lastFrameAt - m.firstFrameAt);
  });
  await page.close();
  return {machine: framesPerSecond(log), drawn};
}

function nativeIntro() {
  const dir = driver.scratchDir('bench-intro');
  driver.runNative(dir, '', ['--clock=real', '--frames=log', '--log=' + path.join(dir, 'log'), 'SGZ32.exe', 'SGZ30.exe']);
  return framesPerSecond(fs.readFileSync(path.join(dir, 'log'), 'utf8'));
}

// CPU time (user and system, in seconds) of the browser and every process under it.
function browserCpu(b) {
  const root = b.browser.process().pid;
  const parent = new Map(), cpu = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
      cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / 100);
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  for (const [pid, seconds] of cpu) {
    for (let p = pid; p > 1; p = parent.get(p) || 0) {
      if (p === root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

// A program waiting for a key over five seconds: the page's main thread alone (its tasks' time)
// and the whole browser's CPU, as shares of a core.
async function idleShare(b, server, program) {
  const page = await open(b, server, {program});
  await page.waitForFunction(() => window.Module._web_idle() === 1);
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const busy = async () => {
    const {metrics} = await session.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const before = await busy(), cpuBefore = browserCpu(b), t0 = Date.now();
  await page.waitForFunction((end) => Date.now() >= end, {polling: 1000}, t0 + 5000);
  const used = await busy() - before, cpu = browserCpu(b) - cpuBefore, wall = (Date.now() - t0) / 1000;
  await page.close();
  return {mainThread: used / wall, browser: cpu / wall};
}

// The credits of the start-up dialogue wait for Space, with the cursor blinking.
function pageIdle(b, server) {
  return idleShare(b, server, 'boot');
}

// A program waiting for a key with nothing to blink and no timer of its own (the still graphics
// picture of frontend_picture): the page's main thread should sleep until a key (under 0.5% of a
// core), as the native machine makes no wake-up at all then.
async function pageStillIdle(b, server) {
  return (await idleShare(b, server, 'frontend_picture')).mainThread;
}

// The same wait in the native launcher (headless, the real clock): its CPU time over its run.
function nativeIdle() {
  const dir = driver.scratchDir('bench-idle');
  fs.writeFileSync(path.join(dir, 'tape'), 'idle wait:5s quit');
  const run = spawnSync('/usr/bin/time', ['-f', '%U %S %e', path.join(driver.binDir, 'pc'), '--display=none',
    '--clock=real', '--keys=' + path.join(dir, 'tape'), '--drive=C:' + driver.diskDir, 'boot'], {cwd: dir, encoding: 'utf8'});
  const [user, sys, wall] = run.stderr.trim().split('\n').pop().split(' ').map(Number);
  return (user + sys) / wall;
}

const server = await driver.startServer(driver.webDir);
const b = await driver.launchBrowser(null);
try {
  const size = pageSize();
  const firstPage = await pageFirstScreen(b, server);
  const firstNative = nativeFirstScreen();
  const intro = await pageIntro(b, server);
  const introNative1 = await pageIntro(b, server, {scale: '1'});
  const introNative = nativeIntro();
  const idle = await pageIdle(b, server);
  const idleNative = nativeIdle();
  const stillIdle = await pageStillIdle(b, server);
  const rows = [
    ['figure', 'page', 'native launcher', 'target'],
    ['files, gzip-compressed', (size.packed / 1e6).toFixed(2) + ' MB (' + (size.raw / 1e6).toFixed(2) + ' MB raw)', '', '<= 6 MB'],
    ['first screen of the start-up dialogue', firstPage.toFixed(0) + ' ms after the load', firstNative.toFixed(0) + ' ms after the start', '<= 1500 ms'],
    ['intro, machine frames a second', intro.machine.toFixed(1), introNative.toFixed(1), '70'],
    ['intro, pictures the page drew a second', intro.drawn.toFixed(1), '', '70'],
    ['  the same at scale 1: machine / drawn', introNative1.machine.toFixed(1) + ' / ' + introNative1.drawn.toFixed(1), '',
      '70'],
    ['waiting for a key, share of a core', (idle.mainThread * 100).toFixed(2) + ' % (main thread)', (idleNative * 100).toFixed(2) + ' %', '< 1 %'],
    ['  the same, the whole browser', (idle.browser * 100).toFixed(2) + ' %', '', ''],
    ['  the same, nothing blinking (main thread)', (stillIdle * 100).toFixed(2) + ' %', '0 wake-ups a second', '< 0.5 %'],
  ];
  for (const r of rows) console.log(r.map((c, i) => String(c).padEnd([40, 34, 24, 10][i])).join(' '));
} finally {
  await driver.closeBrowser(b);
  server.server.close();
}
