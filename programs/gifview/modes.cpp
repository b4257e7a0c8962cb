// SPDX-License-Identifier: MIT
#include "programs/gifview/modes.h"

#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/entry.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

const ModeTable kStartModeTable = {{
    {"VGA200", 320, 200, 256, 0x13, 0},
    {"VGA350", 640, 350, 256, 0x2D, 0},
    {"VGA400", 640, 400, 256, 0x5E, 0},
    {"VGA480", 640, 480, 256, 0x2E, 0},
    {"VGA512", 720, 512, 256, 0x2F, 0},
    {"VGA600", 800, 600, 256, 0x30, 0},
    {"EGA350", 640, 350, 16, 0x10, 0},
    {"EGA480", 640, 480, 16, 0x12, 0},
    {"EGA600", 800, 600, 16, 0x29, 0},
    {"EGA720", 960, 720, 16, 0x36, 0},
    {"EGA768", 1024, 768, 16, 0x37, 0},
}};

namespace {

bool is_256_row(int row) {
  return row < kFirstEgaRow;
}

// Byte k, bit n of the BIOS's static functionality table stands for mode 8k + n.
struct ModeBit {
  uint8_t byte, bit, row;
};
constexpr ModeBit kModeBits[] = {
    {2, 0, kEga350}, {2, 2, kEga480}, {2, 3, kVga200}, {5, 1, kEga600},
    {5, 5, kVga350}, {5, 6, kVga480}, {6, 0, kVga600}, {6, 7, kEga768},
};

void count_vga_row(int row) {
  PictureState& pic = viewer().pic;
  if (!is_256_row(row)) return;
  ++pic.vga_present;
  if (row >= 1) ++pic.ext_vga_available;
}

void say_and_end(const char* text, int code) {
  pc::dos_put_string(text);
  pc::dos_put_string("\r\n");
  end_program(code);
}

int matching_row(const char* text) {
  ModeTable& mode_table = viewer().mode_table;
  for (int row = 0; row < kModeRows; ++row) {
    if (std::strncmp(text, mode_table[row].name, 6) == 0) return row;
  }
  return -1;
}

}  // namespace

void detect_adapter() {
  PictureState& pic = viewer().pic;
  pic.ext_vga_available = 0;
  pic.vga_present = 0;
  uint8_t* info = static_cast<uint8_t*>(pc::near_malloc(64));
  pc::Registers r;
  r.ax = 0x1B00;
  r.bx = 0;
  if (info) {
    const pc::FarPtr far = pc::far_of(info);
    r.es = far.segment();
    r.di = far.offset();
    pc::int86(0x10, r);
  }
  if (info && r.al() == 0x1B) {
    const uint16_t table_offset = formats::read_le16(info);
    const uint16_t table_segment = formats::read_le16(info + 2);
    for (const ModeBit& m : kModeBits) {
      if (pc::peekb(table_segment, static_cast<uint16_t>(table_offset + m.byte)) & (1 << m.bit)) {
        pic.mode_available[m.row] = 1;
      }
    }
    pic.video_memory_ok = 3;
    for (int row = 0; row <= kVga600; ++row) {
      if (pic.mode_available[row]) count_vga_row(row);
    }
  } else {
    pc::Registers e;
    e.ax = 0x1200;
    e.bx = 0x0010;
    pc::int86(0x10, e);
    if (e.bl() != 0x10) {
      pic.mode_available[kEga350] = 1;
      const uint8_t memory = e.bl();
      pic.video_memory_ok = memory == 3 ? 2 : (memory == 2 || memory == 1) ? 1 : 0;
    }
  }
  if (info) pc::near_free(info);
}

uint16_t parse_number(const char* text) {
  unsigned base = 10;
  if (text[0] == '0' && text[1] == 'X') {
    base = 16;
    text += 2;
  }
  uint16_t value = 0;
  for (; *text && *text != ','; ++text) {
    const char c = *text;
    if (c >= '0' && c <= '9') {
      value = static_cast<uint16_t>(value * base + (c - '0'));
    } else if (c >= 'A' && c <= 'F') {
      value = static_cast<uint16_t>(value * base + (c - 'A' + 10));
    }
  }
  return value;
}

void take_mode_spec(const char* text, bool lock) {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  if (lock) {
    ++text;  // the L
    if (std::strncmp(text, "VGA", 3) != 0 && std::strncmp(text, "EGA", 3) != 0) {
      pc::dos_put_string("Bad lock command\r\n");
      return;
    }
  }
  if (std::strncmp(text, "VGA", 3) == 0) ++pic.vga_present;
  const int row = matching_row(text);
  if (row < 0) return;
  if (lock) {
    if (!pic.mode_available[row]) say_and_end("Lock mode not available", 255);
    pic.locked_mode.on = 1;
    pic.locked_mode.row = static_cast<uint16_t>(row);
    return;
  }
  if (text[6] != ',') say_and_end("Video mode spec error", 0);
  mode_table[row].mode_number = parse_number(text + 7);
  ++pic.mode_available[row];
  count_vga_row(row);
  const char* more = std::strchr(text + 7, ',');
  if (more) mode_table[row].extra = parse_number(more + 1);
}

void startup_check() {
  PictureState& pic = viewer().pic;
  if (pic.video_memory_ok == 0) {
    say_and_end("You need an EGA with 128K or more video memory to run this program", 0);
  }
  if (pic.force_ega) pic.vga_present = 0;
}

static bool any_row(int first, int last) {
  const PictureState& pic = viewer().pic;
  for (int row = first; row <= last; ++row) {
    if (pic.mode_available[row]) return true;
  }
  return false;
}

// The widest available row of first..last, or -1.
static int widest_row(int first, int last) {
  const PictureState& pic = viewer().pic;
  const ModeTable& mode_table = viewer().mode_table;
  int best = -1;
  for (int row = first; row <= last; ++row) {
    if (pic.mode_available[row] && (best < 0 || mode_table[row].width > mode_table[best].width)) best = row;
  }
  return best;
}

void decide_colour_depth() {
  PictureState& pic = viewer().pic;
  pic.vga256 = 0;
  if (!pic.vga_present || pic.force_ega) return;
  if (pic.mode_available[kVga200] && pic.screen_width <= 320 && pic.screen_height <= 200) {
    pic.vga256 = 1;
    return;
  }
  for (int row = kVga350; row <= kVga600; ++row) {
    if (pic.mode_available[row]) ++pic.vga256;
  }
  // An adapter with 320x200 in 256 colours and no 16-colour mode (the MCGA) shows a larger
  // picture there, larger than the screen, rather than in a mode it does not have.
  if (!pic.vga256 && pic.mode_available[kVga200] && !any_row(kEga350, kEga768)) pic.vga256 = 1;
}

static int choose_new_row() {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  if (pic.locked_mode.on) {
    pic.mode_index = pic.locked_mode.row;
    // The row decides how the picture is stored and coloured, whatever the header suggested.
    pic.vga256 = is_256_row(pic.mode_index) ? (pic.vga256 ? pic.vga256 : 1) : 0;
    return 1;
  }
  if (pic.vga256) {
    const bool large =
        pic.ext_vga_available && (pic.screen_width > 320 || pic.screen_height > 200 || pic.no_small_vga);
    int row = large ? 1 : 0;
    for (; row <= kVga600; ++row) {
      if (pic.mode_available[row] && (pic.no_small_vga || mode_table[row].width >= pic.screen_width)) {
        pic.mode_index = static_cast<uint16_t>(row);
        break;
      }
    }
    if (row > 0 && pic.mode_available[kVga480]) {
      pic.mode_index = kVga480;
    } else if (row > kVga600) {
      // No row is wide enough: the widest there is, the picture then scrolls.
      const int widest = widest_row(kVga200, kVga600);
      if (widest < 0) return 0;
      pic.mode_index = static_cast<uint16_t>(widest);
    }
    return 1;
  }
  if (pic.screen_height > 350 && pic.mode_available[kEga480]) {
    pic.mode_index = kEga480;
  } else if (pic.mode_available[kEga350]) {
    pic.mode_index = kEga350;
  } else {
    const int widest = widest_row(kEga350, kEga768);
    if (widest < 0) return 0;
    pic.mode_index = static_cast<uint16_t>(widest);
  }
  return 1;
}

int choose_mode(int direction) {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  if (direction == 0) return choose_new_row();
  if (direction > 0) {
    const int last = pic.vga256 ? kVga600 : kEga768;
    for (int row = pic.mode_index; row <= last; ++row) {
      if (pic.mode_available[row] && mode_table[row].width > pic.display_width) {
        if ((row == kVga350 || row == kVga400) && pic.vga256 && pic.mode_available[kEga480]) row = kVga480;
        pic.mode_index = static_cast<uint16_t>(row);
        return 1;
      }
    }
    return 0;
  }
  const int first = pic.vga256 ? kVga200 : kEga350;
  for (int row = pic.mode_index; row >= first; --row) {
    if (pic.mode_available[row] && mode_table[row].width < pic.display_width) {
      pic.mode_index = static_cast<uint16_t>(row);
      return 1;
    }
  }
  return 0;
}

void apply_mode(bool show) {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  const ModeRow& row = mode_table[pic.mode_index];
  pic.display_width = row.width;
  pic.bytes_per_line = row.width;
  if (!is_256_row(pic.mode_index) && show) pic.bytes_per_line = row.width / 8;
  pic.display_height = row.height;
  pic.vga_mode_selected = is_256_row(pic.mode_index) ? 1 : 0;
  pic.ega_hi_mode = pic.mode_index >= kFirstHiRow ? 1 : 0;
  if (show) set_video_mode(row.mode_number, row.extra);
}

void select_bank(uint16_t bank, BankUse use) {
  const uint8_t b = static_cast<uint8_t>(bank);
  uint8_t tseng = b;
  if (use == BankUse::write) tseng = b | 0x40;
  if (use == BankUse::read_write) tseng = static_cast<uint8_t>(b | (b << 3) | 0x40);
  pc::disable();
  pc::outportb(0x3CD, tseng);
  pc::outportb(0x3CE, 0x0F);
  pc::outportb(0x3CF, 0x05);
  pc::outportb(0x3CE, 0x09);
  pc::outportb(0x3CF, static_cast<uint8_t>(b << 4));
  pc::enable();
}

}  // namespace gifview
