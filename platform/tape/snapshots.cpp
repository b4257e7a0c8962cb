// SPDX-License-Identifier: MIT
#include "platform/tape/snapshots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/cp437.h"
#include "platform/video/display.h"
#include "platform/video/renderer.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

// A cell of the text page shown, as the adapter shows it (the video layer decodes where it is).
uint8_t cell_byte(const MachineState& m, int cell, int byte) {
  return m.memory[text_cell_address(m, static_cast<uint32_t>(cell)) + static_cast<uint32_t>(byte)];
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
  std::string out;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t c = cell_byte(m, row * 80 + col, 0);
      append_utf8(out, c == 0 ? U' ' : cp437_to_unicode(c));
    }
    out += '\n';
  }
  return out;
}

std::string attribute_screen(const MachineState& m) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      const uint8_t a = cell_byte(m, row * 80 + col, 1);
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
