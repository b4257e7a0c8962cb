// SPDX-License-Identifier: MIT
// Reading a GIF87a file: the header, the colour tables, the block structure and the image
// descriptors. Bytes come from one large read buffer, refilled with the DOS read function.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/lzw_decode.h"

namespace gifview {

using formats::LineWriter;

// The decoder's work block, one per picture.
struct LzwWork {
  uint8_t pixel_stack[4096];  // one code's string, last pixel first
  uint8_t suffix[4096];       // last pixel of each code's string
  uint16_t prefix[4096];      // code of each string without its last pixel
  uint8_t line_buffer[1116];  // the line being built, for images up to this wide
};
static_assert(sizeof(LzwWork) == 17500);

struct GifReader {
  uint16_t file_handle = 0;
  uint8_t* file_buffer = nullptr;
  uint16_t file_buffer_size = 0;
  uint16_t buffer_pos = 0;
  uint16_t buffer_left = 0;
  bool at_end = false;  // a read delivered no bytes
  bool failed = false;  // the operating system reported a read error
  bool file_open = false;
  // Bytes handed in from memory instead of the file (tests and fuzzing).
  const uint8_t* memory = nullptr;
  std::size_t memory_left = 0;
};

// Starts reading from `size` bytes in memory through a buffer of `buffer_size` bytes.
void read_from_memory(const uint8_t* data, std::size_t size, uint8_t* buffer, uint16_t buffer_size);

// The next byte; false when the data is exhausted or a read failed (reader.failed).
inline bool read_byte(GifReader& reader, uint8_t& byte);
bool refill_buffer();

// Opens the file, takes the read buffer and reads the header. 0 (or the EGA colour count when
// asked) on success, -1 not opened, -2 not GIF87a, -3 no read buffer.
int open_picture(const char* path, bool count_ega_colours);
// The header and global colour table from the reader's data: 0, the EGA colour count, or -2.
int read_header(bool count_ega_colours);
// Closes the file and gives the read buffer back.
void close_picture();

// 1 when an image descriptor follows, 0 at the trailer or the end of the data.
int next_block();
void read_image_descriptor();

// Decodes one image's data from the reader (which stands at its minimum code size byte) into lines
// of pic.line_width pixels, handed over in `line` (at least that wide), each mapped through
// pic.pixel_map. Returns the writer's visible width, or a value below -5 on a decoding error.
// The work block stays the picture's allocation in the program's heap and holds the line for the
// usual widths; the string tables are the decoder's own.
int decode_image(LzwWork& work, uint8_t* line, LineWriter& writer);

inline bool read_byte(GifReader& reader, uint8_t& byte) {
  if (reader.buffer_left == 0 && !refill_buffer()) return false;
  byte = reader.file_buffer[reader.buffer_pos++];
  --reader.buffer_left;
  return true;
}

}  // namespace gifview
