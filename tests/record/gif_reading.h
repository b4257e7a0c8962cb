// SPDX-License-Identifier: MIT
// Reading recorded GIFs back with giflib, frame by frame as RGB.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace record_test {

struct RgbFrame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
  int delay_cs = 0;
  int disposal = 0;
};

// Every image of the file with its own colour table, or an empty list when giflib refuses it.
inline std::vector<RgbFrame> frames_of(GifFileType* gif) {
  std::vector<RgbFrame> frames;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    RgbFrame f;
    f.width = image.ImageDesc.Width;
    f.height = image.ImageDesc.Height;
    for (int p = 0; p < f.width * f.height; ++p) {
      const GifColorType c = map->Colors[image.RasterBits[p]];
      f.pixels.push_back(static_cast<uint32_t>(c.Red) << 16 | c.Green << 8 | c.Blue);
    }
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      f.delay_cs = gcb.DelayTime;
      f.disposal = gcb.DisposalMode;
    }
    frames.push_back(std::move(f));
  }
  return frames;
}

inline std::vector<RgbFrame> read_gif_file(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return {};
  std::vector<RgbFrame> frames;
  if (DGifSlurp(gif) == GIF_OK) frames = frames_of(gif);
  DGifCloseFile(gif, &error);
  return frames;
}

}  // namespace record_test
