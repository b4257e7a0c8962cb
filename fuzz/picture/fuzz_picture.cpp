// SPDX-License-Identifier: MIT
// Any bytes as a picture of today: sniffed, decoded by libpng, libjpeg-turbo or giflib, its
// colours chosen both ways and written as a GIF87a. What is made must hold: at most 256 colours,
// every index one of them, the picture's own colours kept when it has 256 or fewer.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "formats/exif_orientation.h"
#include "formats/picture_gif.h"
#include "formats/quantise.h"
#include "host/convert/picture_decode.h"

namespace {

std::size_t distinct(const formats::RgbPicture& p, std::size_t enough) {
  std::set<uint32_t> seen;
  for (std::size_t i = 0; i < p.rgb.size() && seen.size() < enough; i += 3) {
    seen.insert(uint32_t{p.rgb[i]} << 16 | uint32_t{p.rgb[i + 1]} << 8 | p.rgb[i + 2]);
  }
  return seen.size();
}

void check(const formats::RgbPicture& picture, formats::Diffusion diffusion) {
  const formats::IndexedPicture indexed = formats::choose_colours(picture, diffusion);
  if (indexed.colour_count() == 0 || indexed.colour_count() > 256) std::abort();
  if (indexed.index.size() != std::size_t{picture.width} * picture.height) std::abort();
  for (uint8_t k : indexed.index) {
    if (k >= indexed.colour_count()) std::abort();
  }
  if (distinct(picture, 257) <= 256 && formats::shown_colours(indexed).rgb != picture.rgb) std::abort();
  const std::vector<uint8_t> gif = formats::gif87a_of(indexed);
  if (gif.empty() || formats::gif_kind(gif.data(), gif.size()) != formats::GifKind::gif87a) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const uint16_t orientation = formats::jpeg_exif_orientation(data, size);
  if (orientation < 1 || orientation > 8) std::abort();
  const pc::PictureKind kind = pc::picture_kind(bytes);
  if (kind == pc::PictureKind::other || kind == pc::PictureKind::gif87a) return 0;
  std::string reason;
  const std::optional<formats::RgbPicture> picture = pc::decode_picture(bytes, kind, reason);
  if (!picture) {
    if (reason.empty()) std::abort();  // a failure always says why
    return 0;
  }
  if (picture->rgb.size() != std::size_t{3} * picture->width * picture->height) std::abort();
  // Large pictures are decoded, not quantised twice: the fuzzer's time goes to the decoders.
  if (std::size_t{picture->width} * picture->height > (1u << 20)) return 0;
  check(*picture, formats::Diffusion::none);
  check(*picture, formats::Diffusion::floyd_steinberg);
  return 0;
}
