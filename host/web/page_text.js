// SPDX-License-Identifier: MIT
// The text screen as plain text (for reading and copying), and a live region of its own that
// announces only what changed (a new line, an opened menu), so a screen reader does not read the
// whole screen again at each key.

const mirror = document.getElementById('text-screen');
const announcer = document.getElementById('text-news');
let last = '';

// The rows of `now` that differ from the same rows of `before`, without the blank ones.
export function changedLines(before, now) {
  const old = before.split('\n'), rows = now.split('\n');
  const out = [];
  for (let i = 0; i < rows.length; i++) {
    if (rows[i] !== old[i] && rows[i].trim() !== '') out.push(rows[i].trim());
  }
  return out;
}

export function showText(text) {
  if (text === last) return;
  const news = changedLines(last, text);
  last = text;
  mirror.textContent = text;
  if (news.length > 0) announcer.textContent = news.join('\n');
}
