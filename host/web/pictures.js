// SPDX-License-Identifier: MIT
// Pictures of today given to the page: the browser decodes what it can (PNG, JPEG, GIF89a, WebP,
// BMP; an animation's first frame, a photograph turned as its EXIF says) and the machine's code
// (web_picture_gif, the colours and GIF writer of formats/) makes the GIF87a the viewer reads,
// which the launcher then shows in the person's file's place on D:. Pictures the viewer saved
// are offered as PNG beside the files themselves.
(function () {
  'use strict';

  const kPrivate = '/page/pictures';
  let made = 0;

  function startsWith(bytes, text, at = 0) {
    if (bytes.length < at + text.length) return false;
    for (let i = 0; i < text.length; i++) {
      if (bytes[at + i] !== text.charCodeAt(i)) return false;
    }
    return true;
  }

  // What the file is, as the launcher says it ("a JPEG"), or null for a file the machine takes as
  // it is (a GIF87a, an animation, anything but a picture).
  function kindOf(bytes, type) {
    if (startsWith(bytes, '\x89PNG\r\n\x1a\n')) return 'a PNG';
    if (bytes.length >= 3 && bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff) return 'a JPEG';
    if (startsWith(bytes, 'GIF89a')) return 'a GIF89a';
    if (startsWith(bytes, 'GIF87a')) return null;
    if (startsWith(bytes, 'RIFF') && startsWith(bytes, 'WEBP', 8)) return 'a WebP';
    if (startsWith(bytes, 'BM')) return 'a BMP';
    if (type && type.startsWith('image/') && type !== 'image/gif') return 'a picture';
    return null;
  }

  async function rgbaOf(bytes, type) {
    const bitmap = await createImageBitmap(new Blob([bytes], {type: type || ''}));
    const canvas = document.createElement('canvas');
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    return context.getImageData(0, 0, canvas.width, canvas.height);
  }

  // Pictures decoded, waiting for the machine's code: that runs only between two runs, since a
  // call into the machine while a program sleeps (Asyncify) would share its stack.
  const pending = [];

  // Decodes the person's file at `path` (`bytes`) when the viewer cannot read it; `mode` is the
  // address's convert= (no, dither, or else the nearest colours). Returns {picture: true} when its
  // GIF87a is to be made before the next run, {reason} when the picture cannot be read.
  async function prepare(machine, path, bytes, type, mode) {
    const kind = kindOf(bytes, type);
    if (kind === null || mode === 'no') return {picture: false};
    const name = path.split('/').pop();
    try {
      const image = await rgbaOf(bytes, type);
      pending.push({path, kind, image, diffuse: mode === 'dither' ? 1 : 0});
    } catch (e) {
      return {reason: name + ' is not a readable ' + kind.split(' ')[1] + ': the browser cannot decode it'};
    }
    return {picture: true};
  }

  // Makes the GIF87a of every picture decoded since the last run (the launcher shows it in the
  // person's file's place); called before a run starts, while no program runs.
  function makePending(machine) {
    while (pending.length > 0) {
      const {path, kind, image, diffuse} = pending.shift();
      try {
        machine.FS.mkdir(kPrivate);
      } catch (e) {
        // there already
      }
      const gif = kPrivate + '/' + String(++made) + '.gif';
      const pixels = machine._malloc(image.data.length);
      machine.HEAPU8.set(image.data, pixels);
      const colours = machine.ccall('web_picture_gif', 'number',
        ['number', 'number', 'number', 'number', 'string', 'string', 'string'],
        [pixels, image.width, image.height, diffuse, path, kind, gif]);
      machine._free(pixels);
      if (colours === 0) console.warn(path.split('/').pop() + ' could not be made into a GIF');
    }
  }

  // The launcher's line for a picture handed over goes to the status line.
  function said(text, say) {
    if (/ is shown as [A-Z]:\\/.test(text)) say(text);
  }

  window.BhPictures = {prepare, makePending, said, kindOf};
})();
