// SPDX-License-Identifier: MIT
// Drives the page in headless Chromium (Debian's chromium through puppeteer-core), served
// by a plain static file server of its own on 127.0.0.1, beside runs of the native launcher on the
// same key tape.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import {createRequire} from 'node:module';
import path from 'node:path';
import {after, before, test} from 'node:test';

// puppeteer-core as npm installed it for the tests (scripts/web.sh), in BH_NODE_MODULES: loaded
// when a browser is wanted, so a test can still say it is skipped where the page is not built.
const require = createRequire(path.join(process.env.BH_NODE_MODULES || '.', 'x.js'));

export const webDir = process.env.BH_WEB;
export const binDir = process.env.BH_BIN;
export const diskDir = process.env.BH_DISK;

// Whether the page was built; a test run that needs it (scripts/test.sh) says so in BH_WEB_REQUIRED.
export function pageBuilt() {
  return fs.existsSync(path.join(webDir, 'bh05.wasm'));
}

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
};

// Files of `root` as they are: no special headers, as any web host serves them.
export function startServer(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({server, url: `http://127.0.0.1:${server.address().port}/`}));
  });
}

export function scratchDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `bh-web-${name}-`));
}

export async function launchBrowser(downloads) {
  const profile = scratchDir('profile');
  const args = [
    '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
    '--autoplay-policy=no-user-gesture-required', '--window-size=1100,1000',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const puppeteer = require('puppeteer-core');
  const browser = await puppeteer.launch({
    executablePath: process.env.BH_CHROMIUM || '/usr/bin/chromium', headless: true, args, protocolTimeout: 300000,
  });
  return {browser, profile, downloads};
}

export async function closeBrowser(b) {
  await b.browser.close();
  fs.rmSync(b.profile, {recursive: true, force: true});
}

// A phone held upright: 390x844 CSS pixels, touch.
export const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// Opens the page at `query` (on a viewport of its own when given) and waits until its machine is
// running.
export async function openPage(b, serverUrl, query, viewport = null) {
  const page = await b.browser.newPage();
  page.setDefaultTimeout(240000);
  if (viewport) await page.setViewport(viewport);
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('page error: ' + e.message));
  if (b.downloads) {
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: b.downloads});
  }
  // A script that fails (a module that does not load) ends the wait at once.
  const failed = new Promise((resolve, reject) => page.once('pageerror', (e) => reject(new Error('page error: ' + e.message))));
  failed.catch(() => {});
  await Promise.race([failed, (async () => {
    await page.goto(serverUrl + 'index.html' + query);
    await page.waitForFunction(() => window.Module && window.Module.pageReady !== undefined);
  })()]);
  return {page, log};
}

// The files the page keeps for the next visit, removed ("Remove all"), so that the next page
// of the same browser starts as a first visit.
export async function forgetKeptFiles(page) {
  if (await page.$eval('#remove-all', (b) => !b.hidden)) await page.click('#remove-all');
  await page.waitForFunction(async () => {
    const db = await new Promise((resolve) => {
      const request = indexedDB.open('bh05');
      request.onsuccess = () => resolve(request.result);
    });
    const count = await new Promise((resolve) => {
      const request = db.transaction('files').objectStore('files').count();
      request.onsuccess = () => resolve(request.result);
    });
    db.close();
    return count === 0;
  });
}

// The page after its machine has ended (a key tape's quit, say).
export async function waitForEnd(page) {
  await page.waitForFunction(() => window.Module.exitCode !== null && window.Module.exitCode !== undefined);
  return page.evaluate(() => window.Module.exitCode);
}

export async function textElement(page) {
  return page.evaluate(() => document.getElementById('text-screen').textContent);
}

// How many pixels of the canvas differ from a PNG file (the native snapshot), and the sizes.
export async function compareCanvas(page, pngFile) {
  const data = 'data:image/png;base64,' + fs.readFileSync(pngFile).toString('base64');
  return page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.getElementById('screen');
    const want = document.createElement('canvas');
    want.width = image.width;
    want.height = image.height;
    const wc = want.getContext('2d');
    wc.drawImage(image, 0, 0);
    const a = wc.getImageData(0, 0, image.width, image.height).data;
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0;
    if (canvas.width === image.width && canvas.height === image.height) {
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] !== got[i] || a[i + 1] !== got[i + 1] || a[i + 2] !== got[i + 2]) differing++;
      }
    } else {
      differing = -1;
    }
    return {differing, canvas: [canvas.width, canvas.height], snapshot: [image.width, image.height]};
  }, data);
}

// The native launcher on the same tape: `pc --display=none --clock=virtual --keys=TAPE ...`.
export function runNative(dir, tape, words) {
  fs.writeFileSync(path.join(dir, 'tape'), tape);
  const run = spawnSync(path.join(binDir, 'pc'), [
    '--display=none', '--clock=virtual', '--keys=' + path.join(dir, 'tape'), '--timeout=600',
    '--drive=C:' + diskDir, ...words,
  ], {cwd: dir, encoding: 'utf8', timeout: 300000});
  return {code: run.status, out: run.stdout, err: run.stderr};
}

// The page's address for the launcher's options.
export function query(options) {
  const p = new URLSearchParams(options);
  return '?' + p.toString();
}

// Waits for a file to appear (a download), with a generous limit.
export async function waitForFile(file, seconds = 120) {
  const end = Date.now() + seconds * 1000;
  while (Date.now() < end) {
    if (fs.existsSync(file) && fs.statSync(file).size > 0) return true;
    await new Promise((r) => setTimeout(r, 50));
  }
  return false;
}

// A file of page tests: the server and the browser (its downloads into `downloads`) made before
// them, after `setUp`, and closed after them. `pageTest(key, name, body)` is skipped while the page
// is not built, and runs only when BH_WEB_TEST names its key (CTest runs each on its own) or
// names none; a null key runs whatever BH_WEB_TEST says.
export function pageSuite(downloads, setUp = async () => {}) {
  const suite = {server: null, browser: null};
  before(async () => {
    if (!pageBuilt()) {
      if (process.env.BH_WEB_REQUIRED) throw new Error('the page is not built (scripts/web.sh)');
      return;
    }
    await setUp();
    suite.server = await startServer(webDir);
    suite.browser = await launchBrowser(downloads);
  });
  after(async () => {
    if (suite.browser) await closeBrowser(suite.browser);
    if (suite.server) suite.server.server.close();
  });
  suite.pageTest = (key, name, body) => {
    if (key !== null && process.env.BH_WEB_TEST && process.env.BH_WEB_TEST !== key) return;
    test(name, async (t) => {
      if (!suite.server) {
        t.skip('the page is not built (scripts/web.sh)');
        return;
      }
      await body(t);
    });
  };
  return suite;
}
