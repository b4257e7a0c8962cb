// SPDX-License-Identifier: MIT
#include "host/convert/convert_picture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "formats/picture_gif.h"
#include "formats/quantise.h"
#include "host/convert/picture_decode.h"

namespace pc {
namespace {

// Turns one picture file into a GIF87a file: the bytes are read whole, their kind is told from the
// first few, and PNG, JPEG or GIF89a input is decoded, reduced to a palette and written out. A
// step that fails ends the work with a reason in `what`, and the output is opened only once the
// GIF has been built in memory. The C entry at the end wraps the same function for callers outside
// C++.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // The close comes first in the test so that it happens after a short write too. It also flushes
  // buffered bytes, so a full disk may show only here.
  return std::fclose(out) == 0 && written;
}

}  // namespace

ConvertOutcome convert_picture_file(const std::string& from, const std::string& to, bool diffuse,
                                    std::string& what) {
  std::vector<uint8_t> bytes;
  if (!read_file(from, bytes)) {
    what = "cannot be read";
    return ConvertOutcome::broken;
  }
  const PictureKind kind = picture_kind(bytes);
  // A GIF87a is already in the target form, so `to` is not written and `what` stays as it was.
  if (kind == PictureKind::other || kind == PictureKind::gif87a) return ConvertOutcome::untouched;
  std::string reason;
  const std::optional<formats::RgbPicture> picture = decode_picture(bytes, kind, reason);
  if (!picture) {
    // The + 2 skips the article "a " so that "a PNG" reads "is not a readable PNG"; each kind name
    // must keep those two leading characters.
    what = std::string("is not a readable ") + (picture_kind_name(kind) + 2) + ": " + reason;
    return ConvertOutcome::broken;
  }
  const formats::IndexedPicture indexed = formats::choose_colours(
      *picture, diffuse ? formats::Diffusion::floyd_steinberg : formats::Diffusion::none);
  const std::vector<uint8_t> gif = formats::gif87a_of(indexed);
  if (gif.empty() || !write_file(to, gif)) {
    what = "could not be made into a GIF";
    return ConvertOutcome::broken;
  }
  what = std::string(picture_kind_name(kind)) + " in " + std::to_string(indexed.colour_count()) + " colours";
  return ConvertOutcome::made;
}

}  // namespace pc

extern "C" int bh_convert_picture(const char* from, const char* to, int diffuse, char* what,
                                  std::size_t what_size) {
  std::string text;
  const pc::ConvertOutcome outcome = pc::convert_picture_file(from, to, diffuse != 0, text);
  if (what_size > 0) {
    // One byte is kept for the terminator: with a buffer of 8, at most 7 characters are copied. A
    // size of 0 leaves `what` untouched.
    const std::size_t n = std::min(text.size(), what_size - 1);
    std::memcpy(what, text.data(), n);
    what[n] = '\0';
  }
  return static_cast<int>(outcome);
}
