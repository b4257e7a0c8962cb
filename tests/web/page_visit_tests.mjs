// SPDX-License-Identifier: MIT
// A person's visit to the page in headless Chromium: on a phone with the page's touch keys only,
// with the keyboard alone, the endings the status line explains, the frame log and a recording on
// the real clock, a printout, and the files a visit keeps for the next one.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

import * as driver from './page_driver.mjs';

const downloads = driver.scratchDir('visit-downloads');
const web = driver.pageSuite(downloads);
const {pageTest} = web;

function python(script, ...args) {
  const run = spawnSync('/usr/bin/python3', ['-c', script, ...args], {encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  return run.stdout;
}

async function waitForText(page, want, what, log) {
  try {
    await page.waitForFunction((t) => document.getElementById('text-screen').textContent === t, {timeout: 120000},
                               want);
  } catch (e) {
    const got = await driver.textElement(page);
    assert.equal(got, want, what + ': the text screen differs from the launcher\'s\n' + log.join('\n'));
  }
}

async function status(page) {
  return page.evaluate(() => document.getElementById('status').textContent);
}

// The issue as `./run` gives it, on a phone: every step by a tap on the page's keys (or a swipe,
// or the device's keyboard), the text screen after each the launcher's text dump after the same
// keys.
pageTest('phone', 'a phone reads the issue with the page\'s keys, to the DOS prompt and out', async () => {
  const dir = driver.scratchDir('phone');
  const {page, log} = await driver.openPage(web.browser, web.server.url, '', driver.kPhone);
  // Nothing of the screen is hidden, and each key is large enough for a thumb.
  const sizes = await page.evaluate(() => {
    const r = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
    const keys = [...document.querySelectorAll('#touch-keys button')].map((b) => b.getBoundingClientRect().toJSON());
    return {box: r('screen-box'), canvas: r('screen'), keys: keys.length,
      smallest: Math.min(...keys.map((k) => Math.min(k.width, k.height))), width: innerWidth, height: innerHeight};
  });
  assert.ok(sizes.keys >= 30, JSON.stringify(sizes));
  assert.ok(sizes.smallest >= 44, JSON.stringify(sizes));
  assert.ok(sizes.box.bottom <= sizes.height && sizes.box.right <= sizes.width, JSON.stringify(sizes));
  // Held sideways, the screen takes the room, still whole in the window.
  await page.setViewport({...driver.kPhone, width: 844, height: 390, isLandscape: true});
  const sideways = await page.evaluate(() => ({box: document.getElementById('screen-box').getBoundingClientRect().toJSON(),
    height: innerHeight}));
  assert.ok(sideways.box.bottom <= sideways.height && sideways.box.height > sizes.box.height, JSON.stringify(sideways));
  await page.setViewport(driver.kPhone);

  // what, the actions, the key the row offers first then
  const steps = [
    ['the credits', [], 'Space'],
    ['the card question', ['Space'], 'Space'],
    ['the speed question', ['2'], 'Space'],
    ['the sound question', ['1'], 'Space'],
    ['the reader', ['1'], 'Up'],
    ['a menu', ['Down'], 'Up'],
    ['an article', ['Enter'], 'Up'],
    ['the article scrolled', ['swipe'], 'Up'],
    ['back to the menu', ['Esc'], 'Up'],
    ['the menu closed', ['Esc'], 'Up'],
    ['the farewell and the DOS prompt', ['Esc'], 'Type'],
    ['the picture menu', ['type:kepek', 'Enter'], 'Up'],
    ['a picture', ['Enter'], 'Enter'],
    ['back to the picture menu', ['Esc'], 'Up'],
    ['the DOS prompt again', ['Esc'], 'Type'],
  ];
  const tapeOf = {swipe: 'Down Down', Space: 'Space', Enter: 'Enter', Esc: 'Escape', Down: 'Down'};
  let tape = '';
  for (const [what, actions, firstKey] of steps) {
    for (const action of actions) {
      if (action === 'swipe') {
        const r = await page.evaluate(() => {
          const b = document.getElementById('screen-box').getBoundingClientRect();
          return {x: b.left + b.width / 2, y: b.top + b.height * 0.7, h: b.height};
        });
        await page.touchscreen.touchStart(r.x, r.y);
        await page.touchscreen.touchMove(r.x, r.y - 30);
        await page.touchscreen.touchMove(r.x, r.y - 60);
        await page.touchscreen.touchEnd();
      } else if (action.startsWith('type:')) {
        await page.tap('#touch-keys button[data-key="Type"]');
        await page.waitForFunction(() => document.activeElement.id === 'device-keys');
        await page.keyboard.type(action.slice(5));
        tape += action.slice(5).split('').join(' ') + ' ';
        continue;
      } else {
        await page.waitForSelector(`#touch-keys button[data-key="${action}"]`);
        await page.tap(`#touch-keys button[data-key="${action}"]`);
      }
      tape += (tapeOf[action] || action) + ' ';
    }
    tape += 'idle ';
    const native = driver.runNative(dir, tape + 'quit', ['--after=prompt', '--text-on-exit=' + path.join(dir, 'want.txt'),
      'boot']);
    assert.equal(native.code, 130, what + ': ' + native.err);
    if (what === 'a picture') {
      await page.waitForFunction(() => window.Module.pageState().width >= 320 &&
                                 document.getElementById('text-screen').textContent === '');
    } else {
      await waitForText(page, fs.readFileSync(path.join(dir, 'want.txt'), 'utf8'), what, log);
    }
    await page.waitForFunction((key) => document.querySelector('#touch-keys button').dataset.key === key, {timeout: 60000},
                               firstKey).catch(() => {});
    const row = await page.$eval('#touch-keys', (r) => [r.dataset.program, r.firstChild.dataset.key]);
    assert.equal(row[1], firstKey, what + ': the keys of ' + row[0] + ' first');
    // The live region tells what changed, not the whole screen again.
    if (what === 'a menu') {
      const news = await page.$eval('#text-news', (n) => n.textContent);
      assert.match(news, /Hot stuffs!/);
      assert.doesNotMatch(news, /Program & Design/);
    }
  }
  await page.tap('#touch-keys button[data-key="Type"]');
  await page.keyboard.type('exit');
  await page.keyboard.press('Enter');
  assert.equal(await driver.waitForEnd(page), 0);
  assert.match(await status(page), /exit code 0/);
  await page.close();
});

// The keyboard alone: Ctrl+F10 gives the keys back to the page, Tab then reaches its controls,
// and Ctrl+C in the text screen is the browser's (a copy), not the machine's.
pageTest('keyboard', 'the keyboard alone reaches the page\'s controls and copies the text screen', async () => {
  const {page} = await driver.openPage(web.browser, web.server.url, driver.query({program: ''}));
  await page.waitForFunction(() => /C:\\>/.test(document.getElementById('text-screen').textContent));
  await page.focus('#screen-box');
  // Tab on the screen is the machine's: the focus stays.
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen-box');
  await page.keyboard.down('Control');
  await page.keyboard.press('F10');
  await page.keyboard.up('Control');
  const reached = [await page.evaluate(() => document.activeElement.id)];
  while (reached.length < 8 && reached[reached.length - 1] !== 'open-files') {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => document.activeElement.id));
  }
  assert.ok(reached.includes('fullscreen') && reached.includes('open-files'), reached.join(' '));
  // Keys on the page's controls do not reach the machine.
  const before = await driver.textElement(page);
  await page.keyboard.type('dir');
  await page.waitForFunction(() => window.Module._web_idle() === 1);
  assert.equal(await driver.textElement(page), before);

  const taken = await page.evaluate(() => {
    const mirror = document.getElementById('text-screen');
    const range = document.createRange();
    range.selectNodeContents(mirror);
    getSelection().removeAllRanges();
    getSelection().addRange(range);
    mirror.tabIndex = -1;
    mirror.focus();
    window.copyPrevented = null;
    document.addEventListener('keydown', (e) => {
      if (e.code === 'KeyC') window.copyPrevented = e.defaultPrevented;
    });
    return getSelection().toString().length;
  });
  assert.ok(taken > 0);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyC');
  await page.keyboard.up('Control');
  assert.equal(await page.evaluate(() => window.copyPrevented), false);
  await page.close();
});

// Each ending in the status line: the launcher's message for a bad option, 130 for Ctrl+F9, and a
// page opened as a file says how to serve it.
pageTest('endings', 'the status line says why every run ended', async () => {
  for (const [options, message] of [
    [{adapter: 'xga'}, /xga/],
    [{clock: 'fast'}, /fast/],
    [{keys: 'Spcae', program: ''}, /Space/],
  ]) {
    const {page} = await driver.openPage(web.browser, web.server.url, driver.query(options));
    assert.equal(await driver.waitForEnd(page), 2);
    const said = await status(page);
    assert.match(said, /exit code 2/);
    assert.match(said, message);
    await page.close();
  }

  // Every file the page asks for is there (its icon too).
  const missing = [];
  const {page} = await driver.openPage(web.browser, web.server.url, driver.query({program: ''}));
  page.on('response', (r) => {
    if (r.status() >= 400) missing.push(r.url());
  });
  await page.reload();
  await page.waitForFunction(() => window.Module && window.Module.pageReady !== undefined);
  await page.waitForFunction(() => /C:\\>/.test(document.getElementById('text-screen').textContent));
  assert.deepEqual(missing, []);
  assert.ok(await page.evaluate(async () => (await fetch(document.querySelector('link[rel=icon]').href)).ok));
  await page.focus('#screen-box');
  await page.keyboard.down('Control');
  await page.keyboard.press('F9');
  await page.keyboard.up('Control');
  assert.equal(await driver.waitForEnd(page), 130);
  assert.match(await status(page), /exit code 130/);
  await page.click('#restart');
  await page.waitForFunction(() => window.Module.pageState().running);
  assert.match(await status(page), /runs/);
  await page.close();

  const local = await web.browser.browser.newPage();
  await local.goto(pathToFileURL(path.join(driver.webDir, 'index.html')).href);
  await local.waitForFunction(() => /served/.test(document.getElementById('status').textContent));
  await local.close();
});

// frames=log on the real clock: the intro's frames logged in order; a recording of it offered
// once whole, an animated GIF Pillow reads.
pageTest('real_clock', 'the intro\'s frame log and a recording on the real clock', async () => {
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({
    program: 'SGZ32.exe SGZ30.exe', frames: 'log',
  }));
  await page.waitForFunction(() => window.Module.pageState().framesDrawn > 5);
  assert.equal(await page.$eval('#record', (b) => b.textContent), 'Record the screen');
  await page.click('#record');
  assert.equal(await page.$eval('#record', (b) => b.textContent), 'Stop recording');
  const from = await page.evaluate(() => window.Module.pageState().framesDrawn);
  await page.waitForFunction((n) => window.Module.pageState().framesDrawn > n + 20, {}, from);
  // Until it is whole the recording is not listed.
  assert.equal(await page.$('#downloads a[download^="bh05_"]'), null);
  await page.click('#record');
  const link = await page.waitForSelector('#downloads a[download^="bh05_"][download$=".gif"]');
  assert.equal(await page.$eval('#record', (b) => b.textContent), 'Record the screen');
  const name = await link.evaluate((a) => a.download);
  const file = path.join(downloads, name);
  assert.ok(await driver.waitForFile(file), 'downloaded ' + name + '\n' + log.join('\n'));
  const whole = await page.evaluate((p) => window.Module.FS.stat(p).size, '/output/' + name);
  assert.equal(fs.statSync(file).size, whole);
  const frames = python('import sys; from PIL import Image; im = Image.open(sys.argv[1]); print(im.format, ' +
                        'getattr(im, "n_frames", 1))', file).trim().split(' ');
  assert.equal(frames[0], 'GIF');
  assert.ok(Number(frames[1]) > 1, 'frames: ' + frames[1]);

  assert.equal(await driver.waitForEnd(page), 0, log.join('\n'));
  const lines = (await page.evaluate(() => new TextDecoder().decode(window.Module.FS.readFile('/output/events.log'))))
    .split('\n').filter((l) => / frame \d+ /.test(l));
  assert.ok(lines.length > 100, 'the intro plays: ' + lines.length + ' frames\n' + log.join('\n'));
  const numbers = lines.map((l) => Number(/ frame (\d+) /.exec(l)[1]));
  const clocks = lines.map((l) => Number(l.split(' ')[0]));
  for (let i = 1; i < lines.length; i++) {
    assert.ok(numbers[i] > numbers[i - 1] && clocks[i] >= clocks[i - 1], 'in order: ' + lines.slice(i - 1, i + 1));
  }
  await page.close();
});

// An article printed from the reader: offered while the reader still runs, once the printer is
// quiet, as UTF-8 text equal to the launcher's printer file read as code page 437, the raw bytes
// beside it.
pageTest('printout', 'a printout is offered as UTF-8 text at the end of the print job', async () => {
  const dir = driver.scratchDir('printout');
  const tape = 'Space 2 1 1 idle Down idle Enter idle q idle';
  const native = driver.runNative(dir, tape + ' quit', ['--printer=' + path.join(dir, 'lpt1'), 'boot']);
  assert.equal(native.code, 130, native.err);
  const want = python('import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().decode("cp437")' +
                      '.encode("utf-8"))', path.join(dir, 'lpt1'));
  assert.ok(want.length > 1000 && /═/.test(want), want.slice(0, 200));
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: 'boot', clock: 'virtual',
    keys: tape}));
  const link = await page.waitForSelector('#downloads a[download$=".txt"][download^="printout_"]');
  assert.ok(await page.evaluate(() => window.Module.pageState().running), 'offered before the program ends');
  const got = await link.evaluate(async (a) => ({text: await (await fetch(a.href)).text(), type: (await (await fetch(
    a.href)).blob()).type}));
  assert.equal(got.text, want, log.join('\n'));
  assert.match(got.type, /^text\/plain/);
  const raw = await page.waitForSelector('#downloads a[download$=".prn"]');
  const rawSize = await raw.evaluate(async (a) => (await (await fetch(a.href)).arrayBuffer()).byteLength);
  assert.equal(rawSize, fs.statSync(path.join(dir, 'lpt1')).size);
  await page.close();
});

// A slide show script given to the page is the viewer's slide show (its first picture up).
pageTest('slide_show', 'a slide show script runs in the viewer', async () => {
  const dir = driver.scratchDir('slides');
  fs.copyFileSync(path.join(driver.diskDir, 'colours.sld'), path.join(dir, 'show.sld'));
  const {page, log} = await driver.openPage(web.browser, web.server.url, driver.query({program: '', adapter: 'vga'}));
  await (await page.$('#open-files')).uploadFile(path.join(dir, 'show.sld'));
  await page.waitForFunction(() => window.Module.pageState().running &&
                             /^PIXO/.test(window.Module.UTF8ToString(window.Module._web_program())) &&
                             window.Module.pageState().width >= 320 && window.Module.pageState().height >= 200);
  assert.doesNotMatch(await driver.textElement(page), /error/i, log.join('\n'));
  await page.close();
});

// A file given to the page is still on D: after a reload, listed with its date; removing it
// removes it from D: and from the next visit.
pageTest('kept_files', 'a visit\'s files stay for the next visit until removed', async () => {
  const dir = driver.scratchDir('kept');
  const own = path.join(dir, 'Bodega Bay.gif');
  fs.copyFileSync(path.join(driver.diskDir, 'sgz43.exe'), own);
  const address = driver.query({program: '', adapter: 'vga'});
  let {page} = await driver.openPage(web.browser, web.server.url, address);
  await (await page.$('#open-files')).uploadFile(own);
  await page.waitForSelector('#downloads li[data-kept="1"] a[data-path="/mine/Bodega Bay.gif"]');
  await page.close();

  ({page} = await driver.openPage(web.browser, web.server.url, address));
  const item = await page.waitForSelector('#downloads li[data-kept="1"]:has(a[data-path="/mine/Bodega Bay.gif"])');
  assert.match(await item.evaluate((li) => li.textContent), /on D:, \d{4}-\d\d-\d\d \d\d:\d\d/);
  const bytes = await page.evaluate(() => Array.from(window.Module.FS.readFile('/mine/Bodega Bay.gif').slice(0, 6)));
  assert.equal(String.fromCharCode(...bytes), 'GIF87a');
  assert.equal(await page.evaluate(() => window.Module.FS.stat('/mine/Bodega Bay.gif').size), fs.statSync(own).size);
  await (await item.$('button.remove')).click();
  await page.waitForFunction(() => !window.Module.FS.analyzePath('/mine/Bodega Bay.gif').exists);
  // Gone from the browser's storage as well.
  await page.waitForFunction(async () => {
    const db = await new Promise((resolve) => {
      const request = indexedDB.open('bh05');
      request.onsuccess = () => resolve(request.result);
    });
    const all = await new Promise((resolve) => {
      const request = db.transaction('files').objectStore('files').getAll();
      request.onsuccess = () => resolve(request.result);
    });
    db.close();
    return !all.some((r) => r.path === '/mine/Bodega Bay.gif');
  });
  await page.close();

  ({page} = await driver.openPage(web.browser, web.server.url, address));
  await page.waitForFunction(() => window.Module.pageState().running);
  assert.equal(await page.evaluate(() => window.Module.FS.analyzePath('/mine/Bodega Bay.gif').exists), false);
  assert.equal(await page.$('#downloads a[data-path="/mine/Bodega Bay.gif"]'), null);
  await page.close();
});
