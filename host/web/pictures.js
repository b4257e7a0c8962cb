// SPDX-License-Identifier: MIT
// Pictures of today given to the page: the browser decodes what it can (PNG, JPEG, GIF89a, WebP,
// BMP; an animation's first frame, a photograph turned as its EXIF says) and the machine's code
// (web_picture_gif, the colours and GIF writer of formats/) makes the GIF87a the viewer reads,
// which the launcher then shows in the person's file's place on D:. Pictures the viewer saved
// (GIF, PCX, Pictor, EGA Paint, Dr. Halo) are offered as PNG beside the files themselves, decoded here (a
// call into the machine while it runs could not be made).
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

  // ---- Pictures the viewer saved, as PNG: what the viewer shows of them.

  // An EGA palette register (rgbRGB) as the screen shows it, 85 a level.
  function egaColour(v) {
    const level = (high, low) => 85 * (((v >> high) & 1) * 2 + ((v >> low) & 1));
    return [level(2, 5), level(1, 4), level(0, 3)];
  }

  function le16(bytes, at) {
    return bytes[at] | (bytes[at + 1] << 8);
  }

  // A picture of `width` x `height` whose pixel (x, y) is colour(x, y) = [r, g, b].
  function pictureOf(width, height, colour) {
    const rgba = new Uint8ClampedArray(width * height * 4);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const c = colour(x, y);
        const at = 4 * (y * width + x);
        rgba[at] = c[0];
        rgba[at + 1] = c[1];
        rgba[at + 2] = c[2];
        rgba[at + 3] = 255;
      }
    }
    return new ImageData(rgba, width, height);
  }

  // ZSoft PCX: the viewer's four planes of one bit (the header's 16 colours), or one plane of 8
  // bits with the 256 colours at the end.
  function pcxPicture(b) {
    if (b.length < 128 || b[0] !== 0x0a || b[2] !== 1) return null;
    const width = le16(b, 8) - le16(b, 4) + 1, height = le16(b, 10) - le16(b, 6) + 1;
    const bits = b[3], planes = b[65], perPlane = le16(b, 66);
    if (width <= 0 || height <= 0 || perPlane === 0 || !((bits === 1 && planes <= 4) || (bits === 8 && planes === 1))) return null;
    const lineBytes = perPlane * planes;
    const lines = new Uint8Array(lineBytes * height);
    for (let at = 128, n = 0; n < lines.length && at < b.length;) {
      let v = b[at++], run = 1;
      if ((v & 0xc0) === 0xc0) {
        run = v & 0x3f;
        v = b[at++];
      }
      for (; run > 0 && n < lines.length; run--) lines[n++] = v;
    }
    if (bits === 8) {
      const table = b.length >= 769 && b[b.length - 769] === 0x0c ? b.length - 768 : -1;
      return pictureOf(width, height, (x, y) => {
        const k = lines[y * lineBytes + x];
        return table < 0 ? [k, k, k] : [b[table + 3 * k], b[table + 3 * k + 1], b[table + 3 * k + 2]];
      });
    }
    return pictureOf(width, height, (x, y) => {
      let k = 0;
      for (let p = 0; p < planes; p++) k |= ((lines[y * lineBytes + p * perPlane + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
      return [b[16 + 3 * k], b[17 + 3 * k], b[18 + 3 * k]];
    });
  }

  // EGA Paint: the 16 palette registers, then the planes 0, 2, 1, 3 of 80 bytes a line.
  function egaPaintPicture(b) {
    const lines = (b.length - 16) / 320;
    if (lines !== 350 && lines !== 480) return null;
    const planeAt = [0, 2, 1, 3].map((p, i) => [p, 16 + i * 80 * lines]).sort((a, c) => a[0] - c[0]).map((e) => e[1]);
    return pictureOf(640, lines, (x, y) => {
      let k = 0;
      for (let p = 0; p < 4; p++) k |= ((b[planeAt[p] + y * 80 + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
      return egaColour(b[k]);
    });
  }

  // PC Paint / Pictor: a header, the palette (16 EGA registers or 256 colours of 6 bits), then
  // blocks packed with an escape byte, the rows from the bottom up.
  function pictorPicture(b) {
    if (b.length < 19 || le16(b, 0) !== 0x1234) return null;
    const width = le16(b, 2), height = le16(b, 4), layout = b[10], paletteBytes = le16(b, 15);
    if (width === 0 || height === 0 || ![0x08, 0x31, 0x04].includes(layout)) return null;
    const palette = b.subarray(17, 17 + paletteBytes);
    const data = [];
    for (let at = 17 + paletteBytes + 2; at + 5 <= b.length;) {
      const packed = le16(b, at), escape = b[at + 4];
      if (packed < 5) break;
      const end = Math.min(b.length, at + packed);
      for (let i = at + 5; i < end;) {
        const v = b[i++];
        if (v !== escape) {
          data.push(v);
          continue;
        }
        let run = b[i++];
        if (run === 0) {
          run = le16(b, i);
          i += 2;
        }
        const value = b[i++];
        for (; run > 0; run--) data.push(value);
      }
      at = end;
    }
    const colourOf = (k) => paletteBytes === 768 ?
      [0, 1, 2].map((c) => ((palette[3 * k + c] & 63) << 2) | ((palette[3 * k + c] & 63) >> 4)) : egaColour(palette[k & 15]);
    if (layout === 0x08) return pictureOf(width, height, (x, y) => colourOf(data[(height - 1 - y) * width + x] || 0));
    if (layout === 0x04) {
      const row = (width + 1) >> 1;
      return pictureOf(width, height, (x, y) => {
        const v = data[(height - 1 - y) * row + (x >> 1)] || 0;
        return colourOf(x & 1 ? v & 15 : v >> 4);
      });
    }
    const row = (width + 7) >> 3;
    return pictureOf(width, height, (x, y) => {
      let k = 0;
      for (let p = 0; p < 4; p++) k |= (((data[p * row * height + (height - 1 - y) * row + (x >> 3)] || 0) >> (7 - (x & 7))) & 1) << p;
      return colourOf(k);
    });
  }

  // Dr. Halo: the 16 colours of the palette file beside the picture (words of 0 to 255 from byte
  // 40), or null when there is none.
  function haloPalette(palette) {
    if (!palette || palette.length < 136 || !startsWith(palette, 'AH')) return null;
    return (k) => [0, 1, 2].map((c) => Math.min(255, le16(palette, 40 + 2 * (3 * k + c))));
  }

  // Dr. Halo's picture file: a header of 12 bytes ("AH"; 15h for 350 lines, 2Eh for 480), then
  // the four planes of 80 bytes a line in runs (80h + n: n times the next byte; n < 80h: n bytes
  // as they are; 80h fills a record of 512 bytes).
  function haloPicPicture(b, palette) {
    const colourOf = haloPalette(palette);
    if (!colourOf || b.length < 12 || !startsWith(b, 'AH')) return null;
    const lines = b[7] === 0x2e ? 480 : 350;
    const planes = new Uint8Array(4 * 80 * lines);
    for (let at = 12, n = 0; at < b.length && n < planes.length;) {
      const c = b[at++];
      if (c === 0x80) continue;
      if (c > 0x80) {
        const v = b[at++];
        for (let k = 0x80; k < c && n < planes.length; k++) planes[n++] = v;
      } else {
        for (let k = 0; k < c && n < planes.length; k++) planes[n++] = b[at++];
      }
    }
    return pictureOf(640, lines, (x, y) => {
      let k = 0;
      for (let p = 0; p < 4; p++) k |= ((planes[p * 80 * lines + y * 80 + (x >> 3)] >> (7 - (x & 7))) & 1) << p;
      return colourOf(k);
    });
  }

  // Dr. Halo's cut: width, height, then each row as its length, runs as in the picture file and 00h.
  function haloCutPicture(b, palette) {
    const colourOf = haloPalette(palette);
    if (!colourOf || b.length < 6) return null;
    const width = le16(b, 0), height = le16(b, 2);
    if (width === 0 || height === 0) return null;
    const pixels = new Uint8Array(width * height);
    for (let y = 0, at = 6; y < height && at + 2 <= b.length; y++) {
      const end = at + 2 + le16(b, at);
      let n = y * width;
      for (at += 2; at < end && at < b.length;) {
        const c = b[at++];
        if (c === 0) break;
        if (c > 0x80) {
          const v = b[at++];
          for (let k = 0x80; k < c && n < (y + 1) * width; k++) pixels[n++] = v;
        } else {
          for (let k = 0; k < c && n < (y + 1) * width; k++) pixels[n++] = b[at++];
        }
      }
      at = end;
    }
    return pictureOf(width, height, (x, y) => colourOf(pixels[y * width + x] & 15));
  }

  async function savedPicture(name, bytes, beside) {
    const extension = name.split('.').pop().toLowerCase();
    if (extension === 'gif' && (startsWith(bytes, 'GIF87a') || startsWith(bytes, 'GIF89a'))) return rgbaOf(bytes, 'image/gif');
    if (extension === 'pcx') return pcxPicture(bytes);
    if (extension === 'scr' || extension === 'scp') return egaPaintPicture(bytes);
    if (extension === 'pic') return startsWith(bytes, 'AH') ? haloPicPicture(bytes, beside('PAL')) : pictorPicture(bytes);
    if (extension === 'cut') return haloCutPicture(bytes, beside('PAL'));
    return null;
  }

  // Offers a picture the viewer saved also as a PNG beside it (`offer` is the page's own; a Dr.
  // Halo picture takes its colours from the palette file of its name, read with `readFile`).
  async function offerPng(path, name, bytes, offer, readFile) {
    const beside = (extension) => {
      try {
        return readFile(path.replace(/[^.\/]*$/, extension));
      } catch (e) {
        return null;
      }
    };
    let image = null;
    try {
      image = await savedPicture(name, bytes, beside);
    } catch (e) {
      image = null;
    }
    if (image === null) return;
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    canvas.getContext('2d').putImageData(image, 0, 0);
    canvas.toBlob((blob) => {
      if (blob) offer(path + '#png', name + '.png', blob, false);
    }, 'image/png');
  }

  // The launcher's line for a picture handed over goes to the status line.
  function said(text, say) {
    if (/ is shown as [A-Z]:\\/.test(text)) say(text);
  }

  window.BhPictures = {prepare, makePending, said, kindOf, offerPng};
})();
