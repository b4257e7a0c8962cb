// SPDX-License-Identifier: MIT
// Printouts: the printer's file takes what the programs print; each print job is offered once the
// printer has been quiet for a while (the printer's end of the job, as a spooler tells it) or the
// machine ends, as UTF-8 text of what the page would print (code page 437 decoded) and as the raw
// printer bytes beside it.
import {offer} from './page_files.js';

const kQuietMs = 2000;

// Code page 437's upper half; its lower half is ASCII (control codes such as CR, LF and form feed
// stay what they are).
const kUpper =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0';

export function decodeCp437(bytes) {
  let out = '';
  for (const b of bytes) out += b < 0x80 ? String.fromCharCode(b) : kUpper[b - 0x80];
  return out;
}

const printer = {path: '', job: [], timer: null, count: 0};

export function initPrinter(machine, path, jobsSoFar) {
  printer.path = path;
  printer.count = jobsSoFar;
  const fs = machine.FS;
  const write = fs.write;
  fs.write = function (stream, buffer, offset, length) {
    const result = write.apply(this, arguments);
    if (stream && stream.path === printer.path && length > 0) took(buffer.slice(offset, offset + length));
    return result;
  };
}

function took(bytes) {
  printer.job.push(bytes);
  if (printer.timer !== null) clearTimeout(printer.timer);
  printer.timer = setTimeout(endJob, kQuietMs);
}

// The job so far is whole (the printer went quiet, or the machine ended).
export function endJob() {
  if (printer.timer !== null) clearTimeout(printer.timer);
  printer.timer = null;
  if (printer.job.length === 0) return;
  const size = printer.job.reduce((n, b) => n + b.length, 0);
  const raw = new Uint8Array(size);
  let at = 0;
  for (const b of printer.job) {
    raw.set(b, at);
    at += b.length;
  }
  printer.job = [];
  const name = 'printout_' + String(++printer.count).padStart(4, '0');
  offer({key: 'printout:' + name + '.txt', name: name + '.txt', bytes: new TextEncoder().encode(decodeCp437(raw)),
    type: 'text/plain;charset=utf-8'});
  offer({key: 'printout:' + name + '.prn', name: name + '.prn', bytes: raw, type: 'application/octet-stream'});
}
