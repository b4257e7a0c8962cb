// SPDX-License-Identifier: MIT
#include "platform/tape/snapshots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/cp437.h"
#include "platform/video/renderer.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

// The visible text page: the BIOS's page start (0040:004E) into the mode's text memory (B8000h,
// or B0000h in the monochrome mode 7).
const uint8_t* text_page(const MachineState& m) {
  const uint16_t start = static_cast<uint16_t>(m.memory[0x44E] | (m.memory[0x44F] << 8));
  const uint32_t offset = start > 0x8000 - 4000 ? 0 : start;
  const uint32_t base = video_state(m).text_base == 0xB0000 ? 0xB0000 : 0xB8000;
  return m.memory + base + offset;
}

bool write_file(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
  out.close();
  if (!out) {
    std::fprintf(stderr, "pc: cannot write the snapshot %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::string text_screen(const MachineState& m) {
  const uint8_t* page = text_page(m);
  std::string out;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t c = page[(row * 80 + col) * 2];
      append_utf8(out, c == 0 ? U' ' : cp437_to_unicode(c));
    }
    out += '\n';
  }
  return out;
}

std::string attribute_screen(const MachineState& m) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const uint8_t* page = text_page(m);
  std::string out;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t a = page[(row * 80 + col) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

bool write_text_snapshot(const MachineState& m, const std::string& path) {
  return write_file(path, text_screen(m));
}

bool write_attr_snapshot(const MachineState& m, const std::string& path) {
  return write_file(path, attribute_screen(m));
}

bool write_png_snapshot(const MachineState& m, const std::string& path) {
  Picture picture;
  render_display(m, picture, true);
  if (!write_png(picture, path)) {
    std::fprintf(stderr, "pc: cannot write the snapshot %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace pc
