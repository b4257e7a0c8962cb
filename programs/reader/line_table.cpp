// SPDX-License-Identifier: MIT
#include "programs/reader/line_table.h"

#include <algorithm>
#include <cstring>

namespace reader {

bool store_source_line(LineTable& table, std::string_view line, int& next) {
  const int pieces = pieces_of(line.size());
  if (next + pieces > kLineTableEntries) return false;
  for (int k = 0; k < pieces; ++k) {
    const std::string_view piece =
        line.substr(std::min(line.size(), std::size_t(k) * kLineWidth), kLineWidth);
    char* e = table.entries[next++];
    std::memcpy(e, piece.data(), piece.size());
    std::memset(e + piece.size(), ' ', kLineWidth - piece.size());
  }
  return true;
}

}  // namespace reader
