#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Small pictures of today for the tests, made by Pillow in FOLDER: a PNG of many colours, a PNG of
few colours with transparency, a JPEG with an EXIF rotation, a GIF89a with a transparent colour,
an animated GIF89a, a GIF87a, and a broken PNG and JPEG. Beside each, NAME.rgb holds the RGB
bytes the picture should show (over black, turned as its EXIF says, the first frame)."""
import io
import sys
from pathlib import Path

from PIL import Image, ImageOps


def over_black(image):
    rgba = image.convert("RGBA")
    out = bytearray()
    for r, g, b, a in rgba.getdata():
        out += bytes(((r * a + 127) // 255, (g * a + 127) // 255, (b * a + 127) // 255))
    return bytes(out)


def main(folder):
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    # Many colours: a gradient of 64 x 48, every pixel its own colour.
    many = Image.new("RGB", (64, 48))
    many.putdata([(x * 4, y * 5, (x + y) * 2) for y in range(48) for x in range(64)])
    many.save(folder / "holiday-photo.png")
    (folder / "holiday-photo.png.rgb").write_bytes(over_black(many))
    # Few colours, some of them half or wholly transparent.
    few = Image.new("RGBA", (40, 30))
    colours = [(255, 0, 0, 255), (0, 255, 0, 128), (0, 0, 255, 0), (250, 250, 250, 255), (90, 60, 30, 200)]
    few.putdata([colours[(x // 8 + y // 6) % 5] for y in range(30) for x in range(40)])
    few.save(folder / "few-colours.png")
    (folder / "few-colours.png.rgb").write_bytes(over_black(few))
    # A JPEG taken on its side: stored 48 x 32, to be seen 32 x 48 (orientation 6).
    photo = Image.new("RGB", (48, 32))
    photo.putdata([(200, 40 + y * 5, 30) if x < 24 else (20, 60, 100 + y * 4) for y in range(32) for x in range(48)])
    exif = Image.Exif()
    exif[0x0112] = 6
    photo.save(folder / "camera-shot.jpg", quality=95, exif=exif.tobytes())
    seen = ImageOps.exif_transpose(Image.open(folder / "camera-shot.jpg")).convert("RGB")
    (folder / "camera-shot.jpg.rgb").write_bytes(seen.tobytes())
    # A GIF89a with a transparent colour.
    clear = Image.new("P", (30, 20))
    clear.putpalette([0, 0, 0, 255, 255, 0, 0, 128, 255] + [0] * 759)
    clear.putdata([(x + y) % 3 for y in range(20) for x in range(30)])
    clear.save(folder / "web-sticker.gif", transparency=1)
    (folder / "web-sticker.gif.rgb").write_bytes(over_black(Image.open(folder / "web-sticker.gif")))
    # An animation of two frames: the first is shown.
    frames = [Image.new("RGB", (24, 16), (200, 30, 30)), Image.new("RGB", (24, 16), (30, 30, 200))]
    frames[0].paste((20, 200, 20), (4, 4, 12, 10))
    frames[0].save(folder / "dancing.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)
    (folder / "dancing.gif.rgb").write_bytes(frames[0].tobytes())
    # A GIF of the viewer's own time.
    old = Image.new("P", (16, 8))
    old.putpalette([0, 0, 0, 255, 255, 255] + [0] * 762)
    old.putdata([(x // 2 + y) % 2 for y in range(8) for x in range(16)])
    old.save(folder / "old-picture.gif")
    # Broken files: cut off after their first bytes.
    data = io.BytesIO()
    many.save(data, "PNG")
    (folder / "broken-photo.png").write_bytes(data.getvalue()[:60])
    data = io.BytesIO()
    photo.save(data, "JPEG")
    (folder / "broken-shot.jpg").write_bytes(data.getvalue()[: len(data.getvalue()) // 2])


if __name__ == "__main__":
    main(sys.argv[1])
