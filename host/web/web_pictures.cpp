// SPDX-License-Identifier: MIT
// Pictures of today in the page: the browser decodes them (createImageBitmap, pictures.js) and
// hands their RGBA pixels here, where the colours and the GIF87a are made by the same code of
// formats/ as natively. The GIF goes into a private folder of the page, and when the launcher is
// given the person's file it shows the GIF in its place on the drive, as natively
// (platform/dos/drive_overlay.h).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <map>
#include <string>

#include "formats/picture_gif.h"
#include "formats/quantise.h"
#include "host/launcher/picture_handover.h"
#include "platform/dos/drive_overlay.h"

namespace pc {

struct PageGif {
  std::string gif;   // where the page's GIF87a is
  std::string what;  // "a JPEG in 256 colours"
};

// The person's files the page made a GIF of, by their path in the page's file system.
static std::map<std::string, PageGif>& page_gifs() {
  static std::map<std::string, PageGif> gifs;
  return gifs;
}

static bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}

std::optional<std::string> hand_over_pictures(std::vector<std::string>& arguments, ConvertPictures mode,
                                              std::vector<HandedPicture>& handed) {
  if (mode == ConvertPictures::no) return std::nullopt;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const auto found = page_gifs().find(arguments[i]);
    if (found == page_gifs().end()) continue;
    const std::size_t slash = arguments[i].rfind('/');
    if (slash == std::string::npos || slash == 0) continue;
    overlay_entry(arguments[i].substr(0, slash), arguments[i].substr(slash + 1), found->second.gif);
    handed.push_back({i, arguments[i].substr(slash + 1), found->second.what});
  }
  return std::nullopt;
}

void remove_handed_pictures() {}

}  // namespace pc

// Makes the GIF87a of `width` x `height` RGBA pixels (over black; with error diffusion when
// `diffuse`) into the file `gif`, to be shown in place of the person's file `person` ("a PNG" is
// its `kind`). Returns the number of colours, or 0 when no GIF could be made.
extern "C" EMSCRIPTEN_KEEPALIVE int web_picture_gif(const uint8_t* rgba, uint32_t width, uint32_t height,
                                                    int diffuse, const char* person, const char* kind,
                                                    const char* gif) {
  formats::RgbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(std::size_t{3} * width * height);
  formats::compose_over_black(rgba, std::size_t{width} * height, picture.rgb.data());
  const formats::IndexedPicture indexed = formats::choose_colours(
      picture, diffuse ? formats::Diffusion::floyd_steinberg : formats::Diffusion::none);
  const std::vector<uint8_t> bytes = formats::gif87a_of(indexed);
  if (bytes.empty() || !pc::write_file(gif, bytes)) return 0;
  const int colours = static_cast<int>(indexed.colour_count());
  pc::page_gifs()[person] = {gif, std::string(kind) + " in " + std::to_string(colours) + " colours"};
  return colours;
}
