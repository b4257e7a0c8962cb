// SPDX-License-Identifier: MIT
// The visit's files in the browser's own storage (IndexedDB), so the next visit has them: a
// person's files on D:, the files the programs made, screenshots, recordings and printouts.
// A record: {key, name, path (in the machine's file system, or null), bytes, type, mtime}.
// Without IndexedDB (a private window may refuse it) the page keeps them for this visit only.

const kDatabase = 'bh05', kStore = 'files';
let opened = null;

function database() {
  if (!opened) {
    opened = new Promise((resolve) => {
      if (!window.indexedDB) {
        resolve(null);
        return;
      }
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kStore, {keyPath: 'key'});
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => resolve(null);
      request.onblocked = () => resolve(null);
    });
  }
  return opened;
}

function finished(transaction, result) {
  return new Promise((resolve) => {
    transaction.oncomplete = () => resolve(result ? result.result : true);
    transaction.onerror = () => resolve(result ? [] : false);
    transaction.onabort = () => resolve(result ? [] : false);
  });
}

export async function allKept() {
  const db = await database();
  if (!db) return [];
  const t = db.transaction(kStore, 'readonly');
  return finished(t, t.objectStore(kStore).getAll());
}

// Whether the record is stored (false without storage or when it is full).
export async function keep(record) {
  const db = await database();
  if (!db) return false;
  const t = db.transaction(kStore, 'readwrite');
  t.objectStore(kStore).put(record);
  return finished(t);
}

export async function forget(key) {
  const db = await database();
  if (!db) return false;
  const t = db.transaction(kStore, 'readwrite');
  t.objectStore(kStore).delete(key);
  return finished(t);
}

export async function forgetAll() {
  const db = await database();
  if (!db) return false;
  const t = db.transaction(kStore, 'readwrite');
  t.objectStore(kStore).clear();
  return finished(t);
}
