// SPDX-License-Identifier: MIT
// The page in headless Chromium, beside the native launcher on the same key tapes: the
// text element and the canvas (at scale 1) against the launcher's text dump and snapshot, a
// picture in the viewer, the intro's frames, the music, a person's own file, a saved picture.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import * as driver from './page_driver.mjs';

const downloads = driver.scratchDir('downloads');
const web = driver.pageSuite(downloads);
const {pageTest} = web;

// The page and the launcher on one tape that ends with `quit`: the page's text element and canvas
// (scale 1) against the launcher's text dump and snapshot at its end.
async function sameAsLauncher(name, program, tape, options = {}) {
  const dir = driver.scratchDir(name);
  const native = driver.runNative(dir, tape, [
    '--text-on-exit=' + path.join(dir, 'native.txt'), '--shot-on-exit=' + path.join(dir, 'native.png'),
    ...(options.adapter ? ['--adapter=' + options.adapter] : []), ...program.split(' ').filter((w) => w !== ''),
  ]);
  assert.equal(native.code, 130, 'the native run ends at the tape\'s quit: ' + native.err);
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({
    program, clock: 'virtual', keys: tape, scale: '1', ...(options.adapter ? {adapter: options.adapter} : {}),
  }));
  const code = await driver.waitForEnd(page);
  assert.equal(code, 130, 'the page ends at the tape\'s quit: ' + log.join('\n'));
  const result = {
    dir, page, log,
    text: await driver.textElement(page),
    nativeText: fs.readFileSync(path.join(dir, 'native.txt'), 'utf8'),
    pixels: await driver.compareCanvas(page, path.join(dir, 'native.png')),
  };
  return result;
}

pageTest('prompt', 'the DOS prompt types and prints as the launcher does', async () => {
  const r = await sameAsLauncher('prompt', '', 'e c h o Space B y t e Space H e r a l d Enter idle quit');
  assert.equal(r.text, r.nativeText);
  assert.match(r.text, /^Byte Herald\s*$/m);
  await r.page.close();
});

pageTest('reader', 'boot through the card, speed and sound questions into the reader', async () => {
  const r = await sameAsLauncher('reader', 'boot', 'Space 2 1 1 idle wait:2s idle quit');
  assert.equal(r.text, r.nativeText);
  assert.deepEqual(r.pixels, {differing: 0, canvas: [720, 400], snapshot: [720, 400]});
  await r.page.close();
});

pageTest('viewer', 'a picture in the viewer, pixel for pixel as the launcher shows it', async () => {
  const r = await sameAsLauncher('viewer', 'pixo sgz41.exe', 'idle quit', {adapter: 'vga'});
  assert.equal(r.pixels.differing, 0, JSON.stringify(r.pixels));
  assert.ok(r.pixels.canvas[0] >= 320, JSON.stringify(r.pixels));
  await r.page.close();
});

// The frame log of the intro (every retrace whose picture changed, with its hash) in the page and
// in the launcher, on the virtual clock: the same frames in the same order.
pageTest('intro', 'the intro\'s frames in order', async () => {
  const dir = driver.scratchDir('intro');
  const tape = '';  // the intro plays to its end
  const native = driver.runNative(dir, tape, ['--frames=log', '--log=' + path.join(dir, 'log'), 'SGZ32.exe', 'SGZ30.exe']);
  assert.equal(native.code, 0, native.err);
  const frames = (text) => text.split('\n').filter((l) => / frame \d+ /.test(l)).map((l) => l.replace(/^\d+ /, ''));
  const want = frames(fs.readFileSync(path.join(dir, 'log'), 'utf8'));
  assert.ok(want.length > 100, 'the intro plays: ' + want.length + ' frames');
  const {page} = await driver.openPage(web.browser, web.server.url, driver.query({
    program: 'SGZ32.exe SGZ30.exe', clock: 'virtual', keys: tape, frames: 'log',
  }));
  assert.equal(await driver.waitForEnd(page), 0);
  const got = frames(await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile('/output/events.log'))));
  assert.deepEqual(got, want);
  // On the virtual clock the browser gets a turn (and the page draws) each 12 ms the machine
  // computes, so how many frames are drawn follows the host's speed: more than the first shows
  // the page drew while the intro ran.
  const state = await page.evaluate(() => window.Module.pageState());
  assert.ok(state.framesDrawn > 2, 'the page drew the frames: ' + state.framesDrawn);
  await page.close();
});

// The start-up dialogue with a sound card chosen starts the music player: the page's sound pulls
// samples that are not all silence.
pageTest('music', 'the music is not silent', async () => {
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: 'boot'}));
  await page.focus('#screen-box');
  await page.keyboard.press('Space');
  for (const key of ['2', '1', '2']) {
    await page.waitForFunction(() => window.Module.pageState().running);
    await page.keyboard.press(key);
  }
  await page.waitForFunction(() => window.Module.pageState().soundPeak > 0.01, {timeout: 120000}).catch(() => {});
  const state = await page.evaluate(() => window.Module.pageState());
  assert.ok(state.soundPeak > 0.01, 'sound: ' + JSON.stringify(state) + '\n' + log.join('\n'));
  assert.equal(state.audioNode, 'worklet', 'the sound goes through an AudioWorklet');
  await page.close();
});

// A person's own picture through the file chooser: it lands on drive D: and the viewer shows it,
// as the launcher's viewer shows the same file.
pageTest('own_file', 'a file given to the page is shown by the viewer', async () => {
  const dir = driver.scratchDir('own');
  const own = path.join(dir, 'own');
  fs.mkdirSync(own);
  // A long name, which reaches the viewer as its short DOS name.
  fs.copyFileSync(path.join(driver.diskDir, 'sgz43.exe'), path.join(own, 'Bodega Bay.gif'));
  const native = driver.runNative(dir, 'idle quit', [
    '--adapter=vga', '--drive=D:' + own, '--shot-on-exit=' + path.join(dir, 'native.png'), 'pixo',
    path.join(own, 'Bodega Bay.gif'),
  ]);
  assert.equal(native.code, 130, native.err);
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: '', adapter: 'vga', scale: '1'}));
  const chooser = await page.$('#open-files');
  await chooser.uploadFile(path.join(own, 'Bodega Bay.gif'));
  await page.waitForFunction(() => window.Module.pageState().running && window.Module.pageState().width >= 320);
  await page.waitForFunction(() => window.Module.FS.analyzePath('/mine/Bodega Bay.gif').exists);
  // The viewer waits for a key once the picture is up: then the canvas holds it.
  await page.waitForFunction(() => window.Module._web_idle() === 1);
  await page.evaluate(() => window.Module.presentNow());
  const pixels = await driver.compareCanvas(page, path.join(dir, 'native.png'));
  assert.equal(pixels.differing, 0, JSON.stringify(pixels) + log.join('\n'));
  await page.close();
});

// The viewer's GIF save (G) writes a file to C:; the page offers it, and the download is a picture.
pageTest('saved_picture', 'a saved picture is offered as a download that Pillow reads', async () => {
  const before = new Set(fs.readdirSync(downloads));
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({
    program: 'pixo sgz41.exe', adapter: 'vga', clock: 'virtual', keys: 'idle g idle',
  }));
  const link = await page.waitForSelector('#downloads a[download$=".GIF" i], #downloads a[download$=".gif"]');
  const name = await link.evaluate((a) => a.download);
  await link.click();
  const file = path.join(downloads, name);
  assert.ok(await driver.waitForFile(file), 'downloaded ' + name + '\n' + log.join('\n'));
  assert.ok(!before.has(name));
  const read = spawnSync('/usr/bin/python3', ['-c', 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); print(im.size[0], im.size[1])', file], {encoding: 'utf8'});
  assert.equal(read.status, 0, read.stderr);
  const [w, h] = read.stdout.trim().split(' ').map(Number);
  assert.ok(w >= 320 && h >= 200, read.stdout);
  await page.close();
});
