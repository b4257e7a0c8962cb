// SPDX-License-Identifier: MIT
// Building GIF files byte by byte for the tests, and decoding them through the viewer's reader
// and decoder into a list of lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gifview_test {

using Bytes = std::vector<uint8_t>;

// Packs codes least significant bit first and cuts the stream into sub-blocks.
struct CodeStream {
  Bytes data;
  uint32_t accumulator = 0;
  int pending = 0;
  void put(unsigned code, int width);
  // The sub-blocks (of at most `block` bytes) and, unless left out, the zero-length terminator.
  Bytes blocks(int block = 255, bool terminate = true);
};

// "GIF87a" header with a global table of `colours` grey levels (0: none).
Bytes header(int width, int height, int colours, const char* signature = "GIF87a");
// An image descriptor at (left, top); flags as in the file; then the minimum code size byte.
Bytes image(int left, int top, int width, int height, uint8_t flags, int min_code_size);
void append(Bytes& to, const Bytes& more);

struct Decoded {
  int header_result = 0;
  std::vector<int> results;  // decode_image per image
  std::vector<Bytes> lines;  // every line handed to the writer, in file order
  std::vector<int> lines_per_image;
};

// Reads the file with the viewer's reader (read buffer of `buffer_size` bytes) and decodes every
// image into lines, in a 256-colour mode (identity pixel map for a global table).
Decoded decode_all(const Bytes& file, uint16_t buffer_size = 4096);

}  // namespace gifview_test
