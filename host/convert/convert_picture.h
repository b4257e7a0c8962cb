// SPDX-License-Identifier: MIT
// A picture file of today made into the GIF87a file the viewer reads: decoded, its colours chosen,
// written. The window's way of loading applies here too: this lives in a module of its own
// (bh_picture_convert.so, opened by the launcher only when a picture is to be made), so a run
// without one loads neither libjpeg nor giflib.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

enum class ConvertOutcome : int { made = 0, untouched = 1, broken = 2 };

// Reads `from`; a PNG, a JPEG or a GIF89a becomes the GIF87a file `to` and `what` says what it was
// ("a JPEG in 256 colours"); any other file is untouched; a picture that cannot be read or written
// is broken, `what` the reason.
ConvertOutcome convert_picture_file(const std::string& from, const std::string& to, bool diffuse,
                                    std::string& what);

}  // namespace pc

// The module's one entry, in C: the same, `what` into a buffer of `what_size` bytes.
extern "C" int bh_convert_picture(const char* from, const char* to, int diffuse, char* what,
                                  std::size_t what_size);
