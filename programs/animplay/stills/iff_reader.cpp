// SPDX-License-Identifier: MIT
#include "programs/animplay/stills/iff_reader.h"

#include <algorithm>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "programs/animplay/stills/read_buffer.h"

namespace animplay {

namespace {

constexpr const char* kMessages[] = {
    "",
    "",
    "",
    "DOS I/O error while reading",
    "Not an IFF file",
    "No such file",
    "Internal error while reading",
    "Bad IFF Form",
    "Short IFF chunk",
    "Mangled IFF file",
    "Player doesn't support DPaint animation in pictures",
};

bool is_group(int32_t id) {
  return id == id_form || id == id_list || id == id_cat || id == id_prop;
}

}  // namespace

const char* iff_message(int32_t status) {
  if (status >= 0 || -status >= static_cast<int32_t>(std::size(kMessages))) return "";
  return kMessages[-status];
}

int32_t open_file_context(IffGroup& file, uint16_t handle, const IffHandlers* handlers) {
  file = IffGroup{};
  file.handlers = handlers;
  file.file = handle;
  if (static_cast<int16_t>(handle) <= 0) return iff_no_file;
  uint32_t length = 0, start = 0;
  if (pc::dos_seek(handle, 0, pc::kSeekEnd, length) != pc::kDosOk ||
      pc::dos_seek(handle, 0, pc::kSeekSet, start) != pc::kDosOk) {
    return iff_dos_error;
  }
  if (length < 8) return iff_not_iff;
  file.bound = static_cast<int32_t>(std::min<uint32_t>(length, 0x7FFFFFFF));
  return iff_ok;
}

int32_t open_group(IffGroup& parent, IffGroup& group) {
  group = IffGroup{};
  group.parent = &parent;
  group.handlers = parent.handlers;
  group.file = parent.file;
  group.position = parent.position;
  const int64_t bound = int64_t{parent.position} + parent.chunk_size - parent.bytes_read;
  if ((bound & 1) != 0 || bound > parent.bound) return iff_mangled;
  group.bound = static_cast<int32_t>(bound);
  return iff_ok;
}

void close_group(IffGroup& group) {
  IffGroup* parent = group.parent;
  if (parent == nullptr) return;
  parent->bytes_read += group.position - parent->position;
  parent->position = group.position;
}

int32_t skip_bytes(IffGroup& group, int32_t n) {
  if (n <= 0) return iff_ok;
  if (!buffered_seek(group.file, n, pc::kSeekCurrent)) return iff_mangled;
  group.position += n;
  return iff_ok;
}

int32_t read_chunk_bytes(IffGroup& group, void* destination, int32_t n) {
  if (n < 0) return iff_internal;
  if (n > group.chunk_size - group.bytes_read) return iff_short_chunk;
  if (n == 0) return iff_ok;
  // Chunks are read in pieces a DOS read can take.
  uint8_t* out = static_cast<uint8_t*>(destination);
  for (int32_t done = 0; done < n;) {
    const uint16_t piece = static_cast<uint16_t>(std::min<int32_t>(n - done, 0x8000));
    const int32_t got = buffered_read(group.file, out + done, piece);
    if (got < 0) return iff_dos_error;
    if (got != piece) return iff_mangled;
    done += piece;
  }
  group.position += n;
  group.bytes_read += n;
  return iff_ok;
}

int32_t next_chunk(IffGroup& group) {
  const int32_t rest = group.chunk_size + (group.chunk_size & 1) - group.bytes_read;
  if (const int32_t status = skip_bytes(group, rest); status != iff_ok) return status;
  group.chunk_id = iff_mangled;
  group.subtype = 0;
  group.bytes_read = 0;
  int32_t left = group.bound - group.position;
  if (left == 0) {
    group.chunk_size = 0;
    group.chunk_id = iff_end_of_group;
    return iff_end_of_group;
  }
  if (left < 8) {
    group.chunk_size = left;
    return iff_mangled;
  }
  uint8_t header[8];
  const int32_t got = buffered_read(group.file, header, 8);
  if (got < 0) return iff_dos_error;
  if (got != 8) return iff_mangled;
  const int32_t id = static_cast<int32_t>(formats::read_le32(header));
  const int32_t size = static_cast<int32_t>(formats::read_be32(header + 4));
  if (group.parent == nullptr && id != id_list && id != id_form && id != id_cat) return iff_not_iff;
  group.position += 8;
  left -= 8;
  if (id <= 0) {
    group.chunk_size = 0;
    return iff_mangled;
  }
  if (size < 0 || size > left) {
    group.chunk_size = left;
    return iff_mangled;
  }
  group.chunk_size = size;
  group.chunk_id = id;
  if (is_group(id)) {
    uint8_t subtype[4];
    if (const int32_t status = read_chunk_bytes(group, subtype, 4); status != iff_ok) {
      group.chunk_id = status;
      return status;
    }
    group.subtype = static_cast<int32_t>(formats::read_le32(subtype));
  }
  return group.chunk_id;
}

int32_t next_chunk_in_form(IffGroup& group) {
  const int32_t id = next_chunk(group);
  if (id == id_prop) {
    group.chunk_id = iff_mangled;
    return iff_mangled;
  }
  return id;
}

int32_t read_colour_map(IffGroup& group, uint32_t* table, int& count, ColourConverter converter) {
  count = std::min(group.chunk_size / 3, count);
  for (int i = 0; i < count; ++i) {
    uint8_t rgb[3];
    if (const int32_t status = read_chunk_bytes(group, rgb, 3); status != iff_ok) return status;
    if (converter != nullptr) table[i] = converter(rgb[0], rgb[1], rgb[2], i);
  }
  return iff_ok;
}

int32_t read_iff_file(uint16_t handle, const IffHandlers& handlers) {
  IffGroup file;
  int32_t status = open_file_context(file, handle, &handlers);
  if (status != iff_ok) return status;
  prime(handle, 2048);
  status = next_chunk(file);
  GroupHandler handler = nullptr;
  if (status == id_form) handler = handlers.form;
  if (status == id_list) handler = handlers.list;
  if (status == id_cat) handler = handlers.cat;
  if (handler != nullptr) status = handler(file);
  return status > 0 ? iff_not_iff : status;
}

}  // namespace animplay
