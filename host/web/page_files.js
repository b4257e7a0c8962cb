// SPDX-License-Identifier: MIT
// The files of the visit: what the programs write (saved pictures), screenshots, recordings and
// printouts offered as downloads, and a person's own files on drive D:. Each is kept in the
// browser's storage (page_storage.js) and listed with its date, with a way to remove it and one to
// remove them all; a reload puts the kept files back where the programs find them.
import {allKept, forget, forgetAll, keep} from './page_storage.js';

export const kDisk = '/disk';      // drive C:, the disk
export const kOwn = '/mine';       // drive D:, the person's own pictures and animations
export const kOutput = '/output';  // the printer's file, the event log, screen recordings

const list = document.getElementById('downloads');
const removeAll = document.getElementById('remove-all');

const files = {
  machine: null,
  known: new Map(),   // path -> modification time of the files kept or preloaded
  items: new Map(),   // key -> list item
  ignored: () => false,
  lookPending: false,
};

const kTypes = {png: 'image/png', gif: 'image/gif', pcx: 'image/x-pcx', txt: 'text/plain;charset=utf-8'};

export function typeOf(name) {
  return kTypes[name.split('.').pop().toLowerCase()] || 'application/octet-stream';
}

// `ignored(path)`: a file written there is not offered (a recording still being written, the
// printer's file, whose jobs are offered by themselves).
export async function initFiles(machine, ignored) {
  files.machine = machine;
  files.ignored = ignored;
  for (const f of [kOwn, kOutput].flatMap(filesOf)) files.known.set(f.path, f.mtime);
  for (const f of filesOf(kDisk)) files.known.set(f.path, f.mtime);
  const kept = (await allKept()).sort((a, b) => a.mtime - b.mtime);
  for (const record of kept) {
    if (record.path) putBack(record);
    show(record, true);
  }
  watchWrites();
  removeAll.addEventListener('click', removeEveryFile);
  updateRemoveAll();
}

function putBack(record) {
  const fs = files.machine.FS;
  try {
    fs.mkdirTree(record.path.slice(0, record.path.lastIndexOf('/')));
    fs.writeFile(record.path, record.bytes);
    files.known.set(record.path, fs.stat(record.path).mtime.getTime());
  } catch (e) {
    console.warn('the kept file ' + record.path + ' could not be put back: ' + e);
  }
}

function dateText(ms) {
  const d = new Date(ms), two = (n) => String(n).padStart(2, '0');
  return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate()) + ' ' + two(d.getHours()) + ':' +
    two(d.getMinutes());
}

function show(record, kept) {
  let item = files.items.get(record.key);
  if (item) {
    const old = item.querySelector('a');
    if (old) URL.revokeObjectURL(old.href);
  } else {
    item = document.createElement('li');
    files.items.set(record.key, item);
  }
  list.appendChild(item);  // the newest last
  item.textContent = '';
  item.dataset.key = record.key;
  item.dataset.kept = kept ? '1' : '0';
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([record.bytes], {type: record.type}));
  link.download = record.name;
  link.textContent = record.name;
  if (record.path) link.dataset.path = record.path;
  item.appendChild(link);
  const drive = record.path && record.path.startsWith(kOwn + '/') ? ', on D:' : record.path &&
    record.path.startsWith(kDisk + '/') ? ', on C:' : '';
  item.appendChild(document.createTextNode(' (' + record.bytes.length + ' bytes' + drive + ', ' +
    dateText(record.mtime) + ') '));
  const remove = document.createElement('button');
  remove.type = 'button';
  remove.className = 'remove';
  remove.textContent = 'Remove';
  remove.setAttribute('aria-label', 'Remove ' + record.name);
  remove.addEventListener('click', () => removeFile(record));
  item.appendChild(remove);
  updateRemoveAll();
  return link;
}

function updateRemoveAll() {
  removeAll.hidden = files.items.size === 0;
}

// Lists a file, keeps it for the next visit, and starts its download when `start`.
export async function offer({key, name, path = null, bytes, type = typeOf(name), start = false}) {
  const record = {key, name, path, bytes, type, mtime: Date.now()};
  const link = show(record, false);
  if (start) link.click();
  const kept = await keep(record);
  const item = files.items.get(key);
  if (item && kept) item.dataset.kept = '1';
}

// A file of the machine's, as it is now; a picture the viewer saved also as a PNG of what it
// shows (pictures.js).
export function offerFile(path, start) {
  const fs = files.machine.FS;
  const bytes = fs.readFile(path);
  const name = path.split('/').pop();
  files.known.set(path, fs.stat(path).mtime.getTime());
  const offered = offer({key: path, name, path, bytes, start});
  if (window.BhPictures) {
    window.BhPictures.offerPng(path, name, bytes, offerBlob, (p) => fs.readFile(p));
  }
  return offered;
}

// A page-made blob (no file of the machine's) as offer takes it.
async function offerBlob(key, name, blob, start) {
  return offer({key, name, bytes: new Uint8Array(await blob.arrayBuffer()), type: blob.type, start});
}

async function removeFile(record) {
  const item = files.items.get(record.key);
  if (item) {
    const link = item.querySelector('a');
    if (link) URL.revokeObjectURL(link.href);
    item.remove();
    files.items.delete(record.key);
  }
  if (record.path) unlinkFile(record.path);
  updateRemoveAll();
  await forget(record.key);
}

async function removeEveryFile() {
  for (const [key, item] of files.items) {
    const link = item.querySelector('a');
    if (link) {
      URL.revokeObjectURL(link.href);
      if (link.dataset.path) unlinkFile(link.dataset.path);
    }
    item.remove();
    files.items.delete(key);
  }
  updateRemoveAll();
  await forgetAll();
}

function unlinkFile(path) {
  const fs = files.machine.FS;
  if (!fs.analyzePath(path).exists) return;
  try {
    fs.unlink(path);
  } catch (e) {
    console.warn('cannot remove ' + path + ': ' + e);
  }
  files.known.delete(path);
}

function filesOf(folder) {
  const fs = files.machine.FS;
  const out = [];
  let names = [];
  try {
    names = fs.readdir(folder);
  } catch (e) {
    return out;
  }
  for (const name of names) {
    // Hidden names: . and .., and the drafts of files still being written, never offered.
    if (name.startsWith('.')) continue;
    const path = folder + '/' + name;
    const stat = fs.stat(path);
    if (fs.isFile(stat.mode)) out.push({path, mtime: stat.mtime.getTime(), size: stat.size});
  }
  return out;
}

// The programs' new and changed files (saved pictures, say) as downloads, kept.
export function lookForWrittenFiles() {
  for (const folder of [kDisk, kOwn, kOutput]) {
    for (const f of filesOf(folder)) {
      if (files.known.get(f.path) === f.mtime) continue;
      if (f.size === 0 || f.path.endsWith('.log') || files.ignored(f.path)) continue;
      offerFile(f.path, false);
    }
  }
}

// A file closed after writing is looked at once the machine gives the page its turn, so a still
// screen costs no looking at folders.
function watchWrites() {
  const fs = files.machine.FS;
  const close = fs.close;
  fs.close = function (stream) {
    const written = stream && (stream.flags & 3) !== 0;
    const result = close.apply(this, arguments);
    if (written && !files.lookPending) {
      files.lookPending = true;
      setTimeout(() => {
        files.lookPending = false;
        lookForWrittenFiles();
      }, 50);
    }
    return result;
  };
}

// A person's own files onto drive D: (kept for the next visit). A picture the viewer cannot read
// goes over as a GIF87a (pictures.js: `convert` is the address's convert=); one the browser
// cannot decode either is left out, with its reason given to `say`. Returns the page's path of
// the first file and whether it is a picture, or null.
export async function takeOwnFiles(fileList, convert, say) {
  let first = null;
  for (const file of Array.from(fileList)) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = kOwn + '/' + file.name.replace(/[\\/:*?"<>|]/g, '_');
    const made = window.BhPictures ? await window.BhPictures.prepare(files.machine, path, bytes, file.type, convert) :
      {picture: false};
    if (made.reason) {
      say(made.reason);
      continue;
    }
    files.machine.FS.writeFile(path, bytes);
    await offerFile(path, false);
    if (first === null) first = {path, picture: made.picture};
  }
  return first;
}
