// SPDX-License-Identifier: MIT
// The player's records: the LPF file's header, cycle ranges and page table, the bitmap descriptor
// of the screen and of the off-screen picture, and the play list with its items.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pc.h"

namespace animplay {

// A colour-cycling range, as the LPF file and the ILBM "CRNG" chunk store it (8 bytes).
struct CycleRange {
  uint16_t counter = 0;  // ignored in the file; the step accumulator while cycling
  uint16_t rate = 0;     // 16384 is one step per cycling tick
  uint16_t flags = 0;    // bit 1: the colours move downwards
  uint8_t low = 0, high = 0;
};
static_assert(sizeof(CycleRange) == 8);

inline constexpr uint16_t kCycleReverse = 0x0002;
inline constexpr uint16_t kOneStepPerTick = 16384;
inline constexpr int kCycleRanges = 16;

// The LPF file's fixed header, 128 bytes at offset 0 (little-endian fields).
#pragma pack(push, 1)
struct AnimHeader {
  char identifier[4];  // "LPF "
  uint16_t max_pages;  // 256
  uint16_t page_count;
  uint32_t record_count;  // high half 0
  uint16_t max_records_per_page;
  uint16_t page_table_offset;  // 1280
  char content_type[4];        // "ANIM"
  uint16_t width, height;      // 320 x 200
  uint8_t variant;
  uint8_t version;  // not 0: cycle rates are converted
  uint8_t has_last_delta;
  uint8_t last_delta_valid;
  uint8_t pixel_type;        // 0
  uint8_t compression_type;  // 0 or 1
  uint8_t other_records_per_frame;
  uint8_t bitmap_type;  // 1
  uint8_t record_types[32];
  uint32_t frame_count;  // low half used
  uint16_t frames_per_second;
  uint8_t rest[58];
};
#pragma pack(pop)
static_assert(sizeof(AnimHeader) == 128);

// One entry of the page table: which records a large page holds and how many bytes they take.
struct PageDescriptor {
  uint16_t first_record = 0;
  uint16_t record_count = 0;
  uint16_t data_bytes = 0;
};
static_assert(sizeof(PageDescriptor) == 6);

// File layout of an LPF animation.
inline constexpr uint32_t kCycleTableOffset = 128;
inline constexpr uint32_t kPaletteOffset = 256;
inline constexpr uint32_t kPageTableOffset = 1280;
inline constexpr uint32_t kFirstPageOffset = 2816;
inline constexpr uint32_t kLargePageSize = 65536;
inline constexpr uint16_t kPageSlotSize = 65520;  // a slot is 16 bytes short of a large page
inline constexpr int kMaxPages = 256;
inline constexpr int kMaxRecordsPerPage = 256;
inline constexpr uint16_t kPageHeadSize = 8;

// The 320x200 frame, one palette index a pixel.
inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr uint32_t kFrameBytes = 64000;

// A bitmap descriptor: the screen at A000h, or the off-screen picture in the first page slot.
// Row r of the bitmap lies at segments[0] + row_offset[r]; every segment entry names the same memory.
struct ScreenBitmap {
  uint16_t kind = 2;
  uint16_t bytes_per_row = kScreenWidth;
  uint16_t left = 0, top = 0;
  uint16_t width = kScreenWidth, height = kScreenHeight;
  uint16_t depth = 1;
  uint16_t row_offset[kScreenHeight] = {};
  pc::FarPtr segments[8] = {};

  pc::FarPtr row(int r) const { return segments[0] + row_offset[r]; }
};

// Palette entries as the files give them: blue, green, red and a byte the player ignores.
inline constexpr int kPaletteBytes = 1024;

// The bits of PlayItem::flags.
enum : uint8_t {
  kCyclingFlag = 0x01,
  kWaitAfterFlag = 0x02,
  kBlackFirstFlag = 0x04,
  kPreloadFlag = 0x08,
};

// PlayItem::type: the row of the extension in the extension table.
enum : uint16_t {
  kAnmType = 0,
  kBbmType = 1,
  kPcxType = 2,
  kLbmType = 3,
  kPccType = 4,
  kAbmType = 5,
};

// What the player does with an item of a type.
enum class ItemKind : uint8_t { animation, still_picture, unsupported };

struct ExtensionEntry {
  const char* extension;
  ItemKind kind;
};
inline constexpr ExtensionEntry kExtensionTable[] = {
    {"ANM", ItemKind::animation},     {"BBM", ItemKind::still_picture}, {"PCX", ItemKind::still_picture},
    {"LBM", ItemKind::still_picture}, {"PCC", ItemKind::still_picture}, {"ABM", ItemKind::unsupported},
};
inline constexpr int kExtensionRows = sizeof kExtensionTable / sizeof kExtensionTable[0];

constexpr ItemKind item_kind(uint16_t type) {
  return type < kExtensionRows ? kExtensionTable[type].kind : ItemKind::animation;
}

// One file of the play list. The directory, name and extension share one text area, each ended by
// a zero; the name and the extension are found through their stored positions.
struct PlayItem {
  int16_t loops = 0;  // negative: without end
  uint16_t rate = 0;  // frames per second; 0: the file's own
  uint16_t time = 0;  // display time in seconds; 0: no limit
  uint8_t flags = 0;
  uint16_t type = kAnmType;
  char text[84] = {};
  uint8_t name_at = 0, extension_at = 0;
  PlayItem* next = nullptr;
  PlayItem* previous = nullptr;

  const char* directory() const { return text; }
  const char* name() const { return text + name_at; }
  const char* extension() const { return text + extension_at; }
};

// A circular doubly linked list with a dummy head: head.next is the first item, head.previous the
// last; empty when both point at the head.
struct PlayList {
  PlayItem head;
  PlayItem* current = &head;
};

}  // namespace animplay
