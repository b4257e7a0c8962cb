// SPDX-License-Identifier: MIT
// Pictures of today named on the command line, handed to the viewer as GIF87a: each PNG, JPEG or
// GIF89a argument is made into a GIF87a in a private folder of the session, shown in the drive's
// folder in place of the person's file (platform/dos/drive_overlay.h), whose file is never
// written. The conversion is a module of its own (host/convert), opened at the first picture.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pc {

enum class ConvertPictures : uint8_t { no, nearest, diffuse };

struct HandedPicture {
  std::size_t argument = 0;  // its place among the arguments
  std::string host_name;     // "holiday-photo.jpg"
  std::string what;          // "a JPEG in 256 colours"
};

// Makes the GIF87a of every picture among `arguments` the viewer cannot read, and points those
// arguments at the person's file by its real path (so the launcher maps its folder as a drive).
// A picture that cannot be read gives its one-line reason, and nothing is handed over.
std::optional<std::string> hand_over_pictures(std::vector<std::string>& arguments, ConvertPictures mode,
                                              std::vector<HandedPicture>& handed);

// The session's private folder and the GIF files in it, removed.
void remove_handed_pictures();

}  // namespace pc
