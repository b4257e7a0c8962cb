// SPDX-License-Identifier: MIT
#include "programs/gifview/export/save_commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/export/ega_paint_writer.h"
#include "programs/gifview/export/gif_writer.h"
#include "programs/gifview/export/halo_writer.h"
#include "programs/gifview/export/pcx_writer.h"
#include "programs/gifview/export/pictor_writer.h"
#include "programs/gifview/export/save_block.h"
#include "programs/gifview/export/screen_gathering.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint32_t kBlockFloor = 3000;  // paragraphs
constexpr int kPlanarBandLast = 80;
constexpr int kPackedBandLast = 40;
constexpr int kNewNameMost = 12;
constexpr std::size_t kExtensionRoom = 4;

uint8_t colour() {
  PictureState& pic = viewer().pic;
  return static_cast<uint8_t>(pic.text_color);
}

bool output_exists(const char* name) {
  pc::FindData found;
  return pc::dos_find_first(name, 0, found) == pc::kDosOk;
}

// The band that the dialogue texts cover, put back from the save block.
void wipe_dialogue() {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  if (pic.vga_mode_selected) {
    restore_band(0, std::min<int>(kPackedBandLast, save.block_last));
  } else {
    restore_band(0, kPlanarBandLast);
  }
}

void ask_for_new_names(char* name, const char* extension) {
  while (output_exists(name)) {
    wipe_dialogue();
    char question[64];
    std::snprintf(question, sizeof question, "%s %s", name, "exists. Change name?  ");
    if (ask_yes_no(0, 0, question) == 'N') return;
    draw_text(1, 0, colour(), "New filename ?             ");
    set_cursor(1, 15);
    char typed[kNewNameMost + 1];
    read_line(typed, colour(), kNewNameMost);
    name[0] = 0;
    append_bounded(name, kBaseNameSize, typed);
    if (!std::strchr(name, '.')) append_bounded(name, kBaseNameSize, extension);
  }
}

}  // namespace

void take_base_name(const char* path, char* base, std::size_t size) {
  const char* p = std::strchr(path, ':');
  p = p ? p + 1 : path;
  for (const char* q = p; *q; ++q) {
    if (*q == '\\') p = q + 1;
  }
  // Room stays for the writer's extension, however long the name on the command line.
  base[0] = 0;
  append_bounded(base, size - kExtensionRoom, p);
  if (char* dot = std::strchr(base, '.')) *dot = 0;
}

void append_bounded(char* buffer, std::size_t size, const char* text) {
  std::size_t n = std::strlen(buffer);
  while (*text && n + 1 < size) buffer[n++] = *text++;
  buffer[n] = 0;
}

void use_picture_size() {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  // The screen holds no more columns than its mode's: a wider picture is saved as far as shown.
  save.width = std::min<uint16_t>(pic.screen_width, viewer().mode_table[pic.mode_index].width);
  save.height = pic.screen_height;
}

SaveResult prepare_save(char* name, const SaveRequest& request) {
  PictureState& pic = viewer().pic;
  SaveMemory& save = viewer().save;
  const uint32_t largest = dos_largest_block();
  const uint32_t available = largest * 16;
  const uint32_t needed = request.no_picture_copy ? 0 : uint32_t{save.width} * save.height;
  const uint32_t wanted = std::max(needed / 16 + 1, kBlockFloor);
  uint32_t paragraphs = wanted;
  uint32_t lines = save.height;
  if (wanted >= largest) {
    paragraphs = largest;
    lines = save.width ? largest * 16 / save.width : 0;
  }
  if (request.need_whole_picture && available < needed) return SaveResult::no_memory;
  // The block must at least hold the band under the dialogue, and a GIF chunk a line.
  const uint32_t bytes = paragraphs * 16;
  if (lines == 0 || (!pic.vga_mode_selected && bytes < planar_band_bytes(kPlanarBandLast + 1)))
    return SaveResult::no_memory;
  save.block = dos_alloc(static_cast<uint16_t>(paragraphs));
  if (!save.block) return SaveResult::no_memory;
  save.block_bytes = bytes;
  save.block_lines = static_cast<int16_t>(std::min<uint32_t>(lines, 0x7FFF));
  save.block_first = 0;
  save.block_last = save.block_lines - 1;

  const uint16_t heap = heap_largest_block();
  const uint16_t size = request.working_size ? request.working_size : heap;
  save.file_buffer = size && size <= heap ? static_cast<uint8_t*>(pc::near_malloc(size)) : nullptr;
  if (!save.file_buffer) {
    release_save_block();
    return SaveResult::no_memory;
  }
  save.file_buffer_size = size;

  append_bounded(name, kBaseNameSize, request.extension);
  if (pic.vga_mode_selected) {
    save_band(save.block_first, save.block_last);
  } else {
    save_band(0, kPlanarBandLast);
  }
  ask_for_new_names(name, request.extension);
  if (!pic.vga_mode_selected && request.gather_16_colour) {
    draw_text(2, 0, colour(), "Please wait while I gather EGA data");
    wait_a_moment();
    restore_band(0, kPlanarBandLast);
    gather_lines(save.block_first, save.block_last);
  }
  return SaveResult::saved;
}

void show_save_error(SaveResult result, const char* name) {
  char text[64];
  switch (result) {
    case SaveResult::no_memory:
      draw_text(4, 0, colour(), "Not enough memory");
      break;
    case SaveResult::cannot_create:
      std::snprintf(text, sizeof text, "%s %s", "Can't open", name);
      draw_text(4, 0, colour(), text);
      break;
    case SaveResult::write_failed:
      draw_text(4, 0, colour(), "File error, disk probably full");
      break;
    case SaveResult::saved:
    case SaveResult::declined:
      break;
  }
}

void finish_save(SaveResult result, const char* name) {
  // An incomplete file never took its name (DOS puts a file made by create in place only when it
  // is closed whole), so the name still holds what it held before: nothing is deleted.
  const bool failed = result != SaveResult::saved;
  if (failed) {
    show_save_error(result, name);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%s %s", "File saved as", name);
    draw_text(4, 0, colour(), text);
  }
  draw_text(5, 0, colour(), "Press Enter to continue");
  if (failed) (void)read_key();
}

namespace {

SaveResult write_file(const char* name, const SaveWriter& writer) {
  uint16_t handle = 0;
  if (!create_output(name, handle)) return SaveResult::cannot_create;
  SaveResult result = writer.write(handle);
  if (!close_output(handle) && result == SaveResult::saved) result = SaveResult::write_failed;
  return result;
}

}  // namespace

SaveResult run_save(char* name, const SaveRequest& request, const SaveWriter& writer) {
  SaveResult result = prepare_save(name, request);
  if (result == SaveResult::saved) {
    if (request.message) {
      draw_text(2, 0, colour(), request.message);
      wait_a_moment();
    }
    if (request.screen_only) {
      restore_band(0, kPlanarBandLast);
      release_save_block();
    }
    if (writer.check) result = writer.check();
    if (result == SaveResult::saved) result = write_file(name, writer);
    release_save_block();
    free_working_buffer();
  }
  if (result == SaveResult::declined) return result;
  if (result != SaveResult::saved || !request.quiet_when_saved) finish_save(result, name);
  return result;
}

void wait_a_moment() {
  // The count of 150 000 took about a third of a second on the machines of the day.
  pc::Registers r;
  r.set_ah(0x86);
  r.cx = 0x0004;
  r.dx = 0x93E0;  // 300 000 microseconds
  pc::int86(0x15, r);
}

bool create_output(const char* name, uint16_t& handle) {
  return pc::dos_create(name, 0, handle) == pc::kDosOk;
}

bool write_output(uint16_t handle, const void* bytes, uint32_t count) {
  SaveMemory& save = viewer().save;
  const auto* p = static_cast<const uint8_t*>(bytes);
  const bool in_heap =
      save.file_buffer && p >= save.file_buffer && p < save.file_buffer + save.file_buffer_size;
  while (count > 0) {
    const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFF0));
    uint16_t done = 0;
    const uint16_t error =
        in_heap ? pc::dos_write(handle, pc::far_of(p), n, done) : pc::dos_write(handle, p, n, done);
    if (error != pc::kDosOk || done != n) return false;
    p += n;
    count -= n;
  }
  return true;
}

ByteSink file_sink(uint16_t& handle) {
  ByteSink sink;
  sink.write = [](void* context, const uint8_t* bytes, uint32_t count) {
    return write_output(*static_cast<uint16_t*>(context), bytes, count);
  };
  sink.context = &handle;
  return sink;
}

bool close_output(uint16_t handle) {
  return pc::dos_close(handle) == pc::kDosOk;
}

namespace {

SaveResult write_for_key(int key, char* name, bool full_size) {
  switch (key) {
    case 'Z':
      return write_pcx(name, full_size);
    case 'G':
      return write_gif(name, false);
    case 'I':
      return write_gif(name, true);
    case 'P':
      return write_pictor(name);
    case 'R':
      return write_ega_paint(name, full_size);
    case 'H':
      return write_halo_pic(name, full_size);
    case 'C':
      return write_halo_cut(name, full_size);
    default:
      return SaveResult::saved;
  }
}

}  // namespace

int run_save_key(int key, const char* base_name, bool full_size) {
  // Each command starts from the base name: an earlier save's extension must not stay on it.
  char name[kBaseNameSize] = {};
  append_bounded(name, sizeof name, base_name);
  use_picture_size();
  return static_cast<int>(write_for_key(key, name, full_size));
}

}  // namespace gifview
