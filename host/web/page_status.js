// SPDX-License-Identifier: MIT
// The status line: what the page is doing, and why the machine ended when it did.

const line = document.getElementById('status');

export function say(text) {
  line.textContent = text;
}

export const kKeysHint = 'Keys typed on the screen go to the PC; Ctrl+F10 gives them back to the page (Tab then ' +
  'moves through its controls). Alt+Enter fullscreen, Ctrl+F5 screenshot, Ctrl+Alt+F5 record, Ctrl+F9 ends the machine.';

export const kTouchHint = 'Tap the page\'s keys; ⌨ Type brings up the device\'s keyboard; a swipe on the screen scrolls.';

// Why a run ended, as the launcher gives it: its exit code, and its own message where it wrote one
// (a bad option, a key tape it could not read).
export function sayEnded(code, messages) {
  const again = ' "Start the issue again" starts it anew.';
  const said = messages.length > 0 ? ' ' + messages.join(' ') : '';
  if (code === 0) say('The machine has ended (exit code 0).' + said + again);
  else if (code === 130) say('Ended by Ctrl+F9 (exit code 130).' + said + again);
  else if (code === 2 && said) say('The launcher did not start the machine (exit code 2):' + said + again);
  else say('The machine has stopped (exit code ' + code + ').' + said + again);
}
