// SPDX-License-Identifier: MIT
// Walking an IFF file: nested groups ("FORM", "LIST", "CAT ", "PROP") of chunks with big-endian
// sizes and even padding. Every problem becomes a status code with a fixed message.
#pragma once

#include <cstdint>

namespace animplay {

// Status codes: 0 success, a positive value a chunk identifier, a negative value below.
inline constexpr int32_t iff_ok = 0;
inline constexpr int32_t iff_end_of_group = -1;
inline constexpr int32_t iff_done = -2;
inline constexpr int32_t iff_dos_error = -3;
inline constexpr int32_t iff_not_iff = -4;
inline constexpr int32_t iff_no_file = -5;
inline constexpr int32_t iff_internal = -6;
inline constexpr int32_t iff_bad_form = -7;
inline constexpr int32_t iff_short_chunk = -8;
inline constexpr int32_t iff_mangled = -9;
// A picture that carries a DeluxePaint animation ("DPAN"), which a still item cannot show.
inline constexpr int32_t iff_animation = -10;

// The message of a status; empty for success, a chunk, the end of a group and done.
const char* iff_message(int32_t status);

// A chunk identifier as the four bytes of the file, read as a little-endian number.
constexpr int32_t chunk_id(const char (&name)[5]) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(name[0])) |
                              static_cast<uint32_t>(static_cast<uint8_t>(name[1])) << 8 |
                              static_cast<uint32_t>(static_cast<uint8_t>(name[2])) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(name[3])) << 24);
}
inline constexpr int32_t id_form = chunk_id("FORM");
inline constexpr int32_t id_list = chunk_id("LIST");
inline constexpr int32_t id_cat = chunk_id("CAT ");
inline constexpr int32_t id_prop = chunk_id("PROP");

struct IffGroup;
using GroupHandler = int32_t (*)(IffGroup& group);

// The routines that read the groups a file holds, with the state they share.
struct IffHandlers {
  GroupHandler list = nullptr;
  GroupHandler prop = nullptr;
  GroupHandler form = nullptr;
  GroupHandler cat = nullptr;
  void* client = nullptr;
};

// A group being read; the file itself is the outermost one.
struct IffGroup {
  IffGroup* parent = nullptr;
  const IffHandlers* handlers = nullptr;
  uint16_t file = 0;
  int32_t position = 0;    // file position this context has reached
  int32_t bound = 0;       // file position where the group ends
  int32_t chunk_id = 0;    // the current chunk, or a status
  int32_t chunk_size = 0;  // of the current chunk's data
  int32_t subtype = 0;     // of a group chunk
  int32_t bytes_read = 0;  // of the current chunk's data
};

// Reads the one top-level group of the file. A top-level chunk that is no group is iff_not_iff.
int32_t read_iff_file(uint16_t handle, const IffHandlers& handlers);

int32_t open_file_context(IffGroup& file, uint16_t handle, const IffHandlers* handlers);
int32_t open_group(IffGroup& parent, IffGroup& group);
void close_group(IffGroup& group);

// The next chunk's identifier (its data not yet read), or a status.
int32_t next_chunk(IffGroup& group);
// The same, for the chunks of a "FORM", where a "PROP" does not belong.
int32_t next_chunk_in_form(IffGroup& group);

int32_t read_chunk_bytes(IffGroup& group, void* destination, int32_t n);
int32_t skip_bytes(IffGroup& group, int32_t n);

// Reads min(chunk size / 3, count) colours, count set to it; each stored as converter(r, g, b, i).
using ColourConverter = uint32_t (*)(uint8_t red, uint8_t green, uint8_t blue, int index);
int32_t read_colour_map(IffGroup& group, uint32_t* table, int& count, ColourConverter converter);

}  // namespace animplay
