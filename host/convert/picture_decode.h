// SPDX-License-Identifier: MIT
// Today's pictures decoded by the libraries a Linux host has for them: PNG (libpng), JPEG
// (libjpeg-turbo, its EXIF orientation applied) and GIF89a (giflib, the first frame), each put
// over black where it is transparent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/quantise.h"

namespace pc {

enum class PictureKind : uint8_t { other, gif87a, png, jpeg, gif89a };

// What the file is by its first bytes: only PNG, JPEG and GIF89a are made into a GIF87a.
PictureKind picture_kind(const std::vector<uint8_t>& bytes);
// "a PNG", "a JPEG", "a GIF89a".
const char* picture_kind_name(PictureKind kind);

// The largest picture taken: 65535 pixels a side (a GIF's limit) and 64 million pixels.
constexpr uint32_t kLargestSide = 65535;
constexpr uint64_t kLargestPixels = 64ull << 20;

// The picture as it is to be seen, or nullopt with the reason in `reason` (one line).
std::optional<formats::RgbPicture> decode_picture(const std::vector<uint8_t>& bytes, PictureKind kind,
                                                  std::string& reason);

}  // namespace pc
