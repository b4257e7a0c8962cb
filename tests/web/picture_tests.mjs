// SPDX-License-Identifier: MIT
// Pictures of today given to the page: each PNG, JPEG (turned by its EXIF), GIF89a with a
// transparent colour and animated GIF89a is shown by the viewer exactly as the GIF87a the page
// made of it is shown; that GIF is one Pillow reads; the status line says what was done; a broken
// picture gets its reason there and goes nowhere.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import * as driver from './page_driver.mjs';

let pictures = null;

const web = driver.pageSuite(null, async () => {
  pictures = driver.scratchDir('pictures');
  const made = spawnSync('/usr/bin/python3', [path.join(import.meta.dirname || path.dirname(new URL(import.meta.url).pathname),
    '..', 'pictures', 'make_pictures.py'), pictures], {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
});
const pageTest = (name, body) => web.pageTest(null, name, body);

// Opens the page at the DOS prompt, gives it the file, and waits until the viewer shows it.
async function showInPage(file) {
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: '', adapter: 'vga', scale: '1'}));
  const chooser = await page.$('#open-files');
  await chooser.uploadFile(file);
  await page.waitForFunction(() => window.Module.pageState().running && window.Module.pageState().width >= 320);
  await page.waitForFunction(() => window.Module._web_idle() === 1);
  await page.evaluate(() => window.Module.presentNow());
  const screen = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let hash = 2166136261;
    for (let i = 0; i < data.length; i++) {
      if (i % 4 === 3) continue;
      hash = Math.imul(hash ^ data[i], 16777619) >>> 0;
    }
    return {width: canvas.width, height: canvas.height, hash};
  });
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  return {page, log, screen, status};
}

const kPictures = [
  {file: 'holiday-photo.png', dos: 'HOLIDA~1.GIF', kind: 'a PNG', width: 64, height: 48},
  {file: 'camera-shot.jpg', dos: 'CAMERA~1.GIF', kind: 'a JPEG', width: 32, height: 48},
  {file: 'web-sticker.gif', dos: 'WEB-ST~1.GIF', kind: 'a GIF89a', width: 30, height: 20},
  {file: 'dancing.gif', dos: 'DANCING.GIF', kind: 'a GIF89a', width: 24, height: 16},
];

for (const p of kPictures) {
  pageTest(p.file + ' is shown as the GIF87a the page made of it', async () => {
    const shown = await showInPage(path.join(pictures, p.file));
    assert.match(shown.status, new RegExp('^' + p.file.replace('.', '\\.') + ' is shown as D:\\\\' +
      p.dos.replace('.', '\\.').replace('~', '~') + ': ' + p.kind + ' in \\d+ colours$'), shown.log.join('\n'));
    const gif = Buffer.from(await shown.page.evaluate(() => Array.from(window.Module.FS.readFile('/page/pictures/1.gif'))));
    await shown.page.close();
    assert.equal(gif.subarray(0, 6).toString('latin1'), 'GIF87a');
    const dir = driver.scratchDir('page-gif');
    const made = path.join(dir, 'made.gif');
    fs.writeFileSync(made, gif);
    const read = spawnSync('/usr/bin/python3', ['-c',
      'import sys; from PIL import Image; im = Image.open(sys.argv[1]); im.load(); print(im.format, im.size[0], im.size[1])',
      made], {encoding: 'utf8'});
    assert.equal(read.stdout.trim(), `GIF ${p.width} ${p.height}`, read.stderr);
    // The viewer in a fresh page on the GIF itself: the same screen.
    const again = await showInPage(made);
    await again.page.close();
    assert.deepEqual(again.screen, shown.screen);
    assert.doesNotMatch(again.status, /is shown as/);
  });
}

pageTest('a broken PNG gets its reason in the status line and goes nowhere', async () => {
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: '', adapter: 'vga'}));
  const chooser = await page.$('#open-files');
  await chooser.uploadFile(path.join(pictures, 'broken-photo.png'));
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('broken-photo.png'));
  const status = await page.evaluate(() => document.getElementById('status').textContent);
  assert.equal(status, 'broken-photo.png is not a readable PNG: the browser cannot decode it', log.join('\n'));
  assert.equal(await page.evaluate(() => window.Module.FS.analyzePath('/mine/broken-photo.png').exists), false);
  await page.close();
});

// The viewer's saves on the VGA (GIF) and the EGA (PCX, Pictor, EGA Paint): each offered also as a
// PNG of the picture as it shows, which Pillow reads; the GIF's and the PCX's the same pixels as
// Pillow reads from the files themselves, the EGA Paint file's the PCX's, the Pictor file's (its
// whole screen of 600 lines) the PCX's picture in its first 350.
function pillowPixels(file) {
  const read = spawnSync('/usr/bin/python3', ['-c',
    'import sys, hashlib; from PIL import Image; im = Image.open(sys.argv[1]).convert("RGB"); ' +
    'h = int(sys.argv[2]) or im.size[1]; im = im.crop((0, 0, im.size[0], h)); ' +
    'print(im.size[0], im.size[1], hashlib.sha1(im.tobytes()).hexdigest())', file.path, String(file.rows || 0)],
  {encoding: 'utf8'});
  assert.equal(read.status, 0, read.stderr);
  return read.stdout.trim();
}

async function download(page, selector, downloads) {
  const link = await page.waitForSelector(selector);
  const name = await link.evaluate((a) => a.download);
  await link.click();
  const file = path.join(downloads, name);
  assert.ok(await driver.waitForFile(file), 'downloaded ' + name);
  return file;
}

pageTest('each picture the viewer saved is offered as a PNG too', async () => {
  const downloads = driver.scratchDir('saved-png');
  const withDownloads = await driver.launchBrowser(downloads);
  try {
    const files = {};
    for (const [kind, adapter, keys] of [['GIF', 'vga', 'idle g idle'], ['PCX', 'ega', 'idle z idle'],
      ['PIC', 'ega', 'idle p y idle'], ['SCR', 'ega', 'idle r idle'], ['HALO', 'ega', 'idle h idle'],
      ['CUT', 'ega', 'idle c idle']]) {
      const {page} = await driver.openPage(withDownloads, web.server.url, driver.query({
        program: 'pixo sgz41.exe', adapter, clock: 'virtual', keys,
      }));
      const extension = kind === 'HALO' ? 'PIC' : kind;
      files[kind] = {
        saved: await download(page, `#downloads a[download="SGZ41.${extension}"]`, downloads),
        png: await download(page, `#downloads a[download="SGZ41.${extension}.png"]`, downloads),
      };
      // Each run's files of the same name are its own.
      for (const f of Object.values(files[kind])) fs.renameSync(f, f + '.' + kind);
      files[kind].saved += '.' + kind;
      files[kind].png += '.' + kind;
      // The next run saves to a disk without this run's files, as a first visit's.
      await driver.forgetKeptFiles(page);
      await page.close();
    }
    assert.equal(pillowPixels({path: files.GIF.png}), pillowPixels({path: files.GIF.saved}));
    assert.equal(pillowPixels({path: files.PCX.png}), pillowPixels({path: files.PCX.saved}));
    assert.match(pillowPixels({path: files.PIC.png}), /^640 600 /);
    assert.equal(pillowPixels({path: files.PIC.png, rows: 350}), pillowPixels({path: files.PCX.saved}));
    assert.equal(pillowPixels({path: files.SCR.png}), pillowPixels({path: files.PCX.saved}));
    assert.equal(pillowPixels({path: files.HALO.png}), pillowPixels({path: files.PCX.saved}));
    assert.match(pillowPixels({path: files.CUT.png}), /^640 350 /);
    assert.equal(pillowPixels({path: files.CUT.png}), pillowPixels({path: files.PCX.saved}));
  } finally {
    await driver.closeBrowser(withDownloads);
  }
});
