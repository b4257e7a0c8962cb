// SPDX-License-Identifier: MIT
// File number 1: one text file of the current directory, read line by line through DOS.
#include "platform/dos/dos_api.h"
#include "programs/console/console.h"
#include "programs/console/console_internal.h"
#include "programs/console/console_run.h"

namespace console {
namespace {

// DOS error of an open as the failure number it raises.
int open_failure(uint16_t error) {
  switch (error) {
    case pc::kDosFileNotFound:
      return 53;
    case pc::kDosPathNotFound:
      return 76;
    case pc::kDosInvalidDrive:
      return 68;
    case pc::kDosNotReady:
      return 71;
    default:
      return 75;
  }
}

// Makes the next byte available; false at the end of the file.
bool fill_buffer() {
  TextFile& text_file = console_run().text_file;
  TextFile& f = text_file;
  while (f.position >= f.length) {
    if (f.ended) return false;
    uint16_t done = 0;
    const uint16_t error = pc::dos_read(f.handle, f.buffer, sizeof f.buffer, done);
    if (error != pc::kDosOk) {
      raise_failure(57);  // a retry reads again
      continue;
    }
    f.length = done;
    f.position = 0;
    if (done == 0) f.ended = true;
  }
  return true;
}

// The LF that follows a line's CR belongs to no line; skip it before asking what comes next.
void skip_pending_lf() {
  TextFile& text_file = console_run().text_file;
  TextFile& f = text_file;
  if (f.splitter.skip_lf && fill_buffer()) {
    if (f.buffer[f.position] == '\n') ++f.position;
    f.splitter.skip_lf = false;
  }
}

bool file_number_one_open() {
  TextFile& text_file = console_run().text_file;
  while (!text_file.open) raise_failure(52);  // "Bad file number"
  return true;
}

}  // namespace

bool split_byte(LineSplitter& splitter, uint8_t byte, std::string& line) {
  if (byte == 0) return false;
  if (byte == '\r' && !splitter.cr_is_text) {
    splitter.skip_lf = true;
    return true;
  }
  splitter.cr_is_text = (byte == '\n');
  line += static_cast<char>(byte);
  return false;
}

void open_text(std::string_view file_name) {
  TextFile& text_file = console_run().text_file;
  while (text_file.open) raise_failure(55);  // "File already open"
  while (file_name.empty()) raise_failure(64);
  for (;;) {
    uint16_t handle = 0;
    const uint16_t error = pc::dos_open(file_name, pc::kOpenRead, handle);
    if (error == pc::kDosOk) {
      text_file = TextFile{};
      text_file.open = true;
      text_file.handle = handle;
      return;
    }
    raise_failure(open_failure(error));
  }
}

bool at_end() {
  file_number_one_open();
  skip_pending_lf();
  return !fill_buffer();
}

std::string read_line(std::size_t limit) {
  TextFile& text_file = console_run().text_file;
  while (at_end()) raise_failure(62);
  TextFile& f = text_file;
  f.splitter.cr_is_text = false;
  std::string line;
  while (line.size() < limit && fill_buffer()) {
    if (split_byte(f.splitter, f.buffer[f.position++], line)) break;
  }
  return line;
}

void close_text() {
  TextFile& text_file = console_run().text_file;
  if (!text_file.open) return;
  pc::dos_close(text_file.handle);
  text_file = TextFile{};
}

}  // namespace console
