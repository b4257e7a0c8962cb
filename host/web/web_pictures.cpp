// SPDX-License-Identifier: MIT
// Pictures of today in the page: the browser decodes them (createImageBitmap, pictures.js) and
// hands their RGBA pixels here, where the colours and the GIF87a are made by the same code of
// formats/ as natively. The page writes the GIF into D: under the picture's name with .gif, so
// the launcher's arguments never name a picture still to convert.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <cstring>

#include "formats/picture_gif.h"
#include "formats/quantise.h"
#include "host/launcher/picture_handover.h"

namespace pc {

std::optional<std::string> hand_over_pictures(std::vector<std::string>&, ConvertPictures,
                                              std::vector<HandedPicture>&) {
  return std::nullopt;
}

void remove_handed_pictures() {}

}  // namespace pc

namespace {

struct PageGif {
  uint8_t* bytes;
  uint32_t size;
  uint32_t colours;
};

PageGif made_gif{};

}  // namespace

// The GIF87a of `width` x `height` RGBA pixels (over black), with error diffusion when `diffuse`;
// its bytes stay until the next call. Null when no GIF can hold the picture.
extern "C" EMSCRIPTEN_KEEPALIVE const PageGif* web_picture_gif(const uint8_t* rgba, uint32_t width,
                                                               uint32_t height, int diffuse) {
  std::free(made_gif.bytes);
  made_gif = {};
  formats::RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(std::size_t{3} * width * height);
  formats::compose_over_black(rgba, std::size_t{width} * height, picture.rgb.data());
  const formats::IndexedPicture indexed = formats::choose_colours(
      picture, diffuse ? formats::Diffusion::floyd_steinberg : formats::Diffusion::none);
  const std::vector<uint8_t> gif = formats::gif87a_of(indexed);
  if (gif.empty()) return nullptr;
  made_gif.bytes = static_cast<uint8_t*>(std::malloc(gif.size()));
  if (made_gif.bytes == nullptr) return nullptr;
  std::memcpy(made_gif.bytes, gif.data(), gif.size());
  made_gif.size = static_cast<uint32_t>(gif.size());
  made_gif.colours = static_cast<uint32_t>(indexed.colour_count());
  return &made_gif;
}
