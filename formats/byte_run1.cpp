// SPDX-License-Identifier: MIT
#include "formats/byte_run1.h"

#include <cstring>

namespace formats {

int unpack_byte_runs(const uint8_t* in, int available, uint8_t* out, int n) {
  int used = 0, written = 0;
  while (written < n) {
    if (used >= available) return -1;
    const uint8_t code = in[used++];
    if (code == 0x80) continue;
    if (code > 0x80) {
      const int count = 257 - code;
      if (used >= available || written + count > n) return -1;
      std::memset(out + written, in[used++], count);
      written += count;
    } else {
      const int count = code + 1;
      if (used + count > available || written + count > n) return -1;
      std::memcpy(out + written, in + used, count);
      used += count;
      written += count;
    }
  }
  return used;
}

std::vector<uint8_t> pack_byte_runs(const uint8_t* row, int n) {
  std::vector<uint8_t> out;
  int i = 0;
  while (i < n) {
    int run = 1;
    while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      out.push_back(static_cast<uint8_t>(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    int literal = 0;
    while (i + literal < n && literal < 128 &&
           !(i + literal + 2 < n && row[i + literal] == row[i + literal + 1] &&
             row[i + literal] == row[i + literal + 2])) {
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row + i, row + i + literal);
    i += literal;
  }
  return out;
}

}  // namespace formats
