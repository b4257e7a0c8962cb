// SPDX-License-Identifier: MIT
// DIR: a folder (all its entries) or a pattern ("dir NAME" means NAME.*), in DOS 5's columns, wide
// (/W) or a screenful at a time (/P).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// Turns DIR's argument into a search pattern, gathers the matches in one find-first/find-next
// pass, and only then prints them, one per line or five names to a row. Gathering first lets
// run_dir choose one size column width and add up the bytes before the first entry is written.
// Header, entries and totals pass through a single Pager, so they count toward the same screenful;
// error messages go straight to say and are not counted.
std::string date_text(uint16_t date) {
  char text[16];
  // A DOS date packs the day in bits 0-4, the month in bits 5-8 and years since 1980 above them:
  // 0x1A21 gives 01-01-93. The remainder by 100 turns 2000 into 00.
  std::snprintf(text, sizeof text, "%02u-%02u-%02u", (date >> 5) & 0x0Fu, date & 0x1Fu,
                ((date >> 9) + 80u) % 100u);
  return text;
}

std::string time_text(uint16_t time) {
  const unsigned hour = time >> 11, minute = (time >> 5) & 0x3Fu;
  // Hours 0 and 12 both show as 12, told apart by the a or p: 0:05 is 12:05a, 12:05 is 12:05p.
  const unsigned twelve = hour % 12 == 0 ? 12 : hour % 12;
  char text[16];
  std::snprintf(text, sizeof text, "%2u:%02u%c", twelve, minute, hour < 12 ? 'a' : 'p');
  return text;
}

void split_name(const FindData& found, std::string& base, std::string& ext) {
  const std::string name = found.name;
  const std::size_t dot = name.find('.');
  base = name.substr(0, dot);
  ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  // Splitting at the first dot would leave these two with an empty base, so they are kept whole.
  if (name == "." || name == "..") {
    base = name;
    ext.clear();
  }
}

// One line of the listing. The size column is as wide as DOS 5's, one wider when a size of ten
// digits would run into the extension.
std::string dir_line(const FindData& found, int size_width) {
  std::string base, ext;
  split_name(found, base, ext);
  char size[24];
  if (found.attributes & kAttrDirectory) {
    // The empty first field widens the column with size_width, so folders and files stay aligned
    // at width 10 or 11.
    std::snprintf(size, sizeof size, "%*s%-*s", size_width - 10, "", 10, " <DIR>");
  } else {
    std::snprintf(size, sizeof size, "%*lu", size_width, static_cast<unsigned long>(found.size));
  }
  char line[96];
  std::snprintf(line, sizeof line, "%-8s %-3s%s %s  %s\r\n", base.c_str(), ext.c_str(), size,
                date_text(found.date).c_str(), time_text(found.time).c_str());
  return line;
}

// An entry of the wide listing: "NAME.EXT" or "[FOLDER]", in a column of 15.
std::string wide_entry(const FindData& found) {
  std::string base, ext;
  split_name(found, base, ext);
  std::string text = ext.empty() ? base : base + "." + ext;
  if (found.attributes & kAttrDirectory) text = "[" + text + "]";
  // Pads but never cuts: a longer name keeps its characters and pushes the row out.
  text.resize(std::max<std::size_t>(text.size(), 15), ' ');
  return text;
}

unsigned long bytes_free(uint8_t drive) {
  Registers r;
  r.ax = 0x3600;
  // Function 36h counts drives from 1 (0 is the current one), while `drive` counts from 0.
  r.set_dl(static_cast<uint8_t>(drive + 1));
  int86(0x21, r);
  if (r.ax == 0xFFFF) return 0;
  // Sectors per cluster, free clusters and bytes per sector: three 16-bit factors need up to 48
  // bits, so the product is taken in 64 and capped afterwards.
  const unsigned long long total = static_cast<unsigned long long>(r.ax) * r.bx * r.cx;
  return static_cast<unsigned long>(std::min<unsigned long long>(total, 2147483647ull));
}

// What DIR lists for its argument: the folder's *.* or the pattern.
std::string dir_pattern(const std::string& target) {
  DosState& dos = dos_state(machine());
  const std::string_view after_drive =
      target.size() >= 2 && target[1] == ':' ? std::string_view(target).substr(2) : target;
  // "C:" becomes "C:*.*" without a backslash, which keeps it relative to that drive's current
  // directory.
  if (after_drive.empty() || after_drive.back() == '\\' || after_drive.back() == '/') return target + "*.*";
  std::string host_dir;
  DosPath as_folder;
  // The folder test comes before the extension rule; otherwise a folder PICS would be searched for
  // as "PICS.*".
  if (parse_dos_path(dos, target, as_folder) == kDosOk &&
      resolve_dos_directory(dos, as_folder, host_dir) == kDosOk)
    return target + "\\*.*";
  // Only the last part is checked for a dot, so "A.B\NAME" still becomes "A.B\NAME.*".
  const std::size_t slash = target.find_last_of("\\/:");
  const std::string last = slash == std::string::npos ? target : target.substr(slash + 1);
  return last.find('.') == std::string::npos ? target + ".*" : target;
}

// Writes the listing's lines, with "Press any key" after each screenful when asked.
struct Pager {
  bool pausing = false;
  unsigned lines = 0;
  void line(const std::string& text) {
    say(text);
    if (!pausing || ++lines < 23) return;
    pause_for_key();
    lines = 0;
  }
};

}  // namespace

void run_dir(std::string_view arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  const std::string target = words.empty() ? "" : words[0];
  DosState& dos = dos_state(machine());
  if (target.size() >= 2 && target[1] == ':') {
    // Clearing bit 5 folds lower case to upper; the range check must precede the subtraction that
    // makes the drive number.
    const char letter = static_cast<char>(target[0] & ~0x20);
    if (letter < 'A' || letter > 'Z' || !drive_mapped(dos, static_cast<uint8_t>(letter - 'A'))) {
      say(kInvalidDrive);
      return;
    }
  }
  const std::string pattern = dir_pattern(target);
  DosPath folder;
  if (parse_dos_path(dos, pattern, folder, true) != kDosOk || folder.parts.empty()) {
    say("Path not found\r\n");
    return;
  }
  // Drops the pattern, leaving the folder for the header; the check above guarantees there is a
  // part to remove.
  folder.parts.pop_back();
  std::vector<FindData> entries;
  FindData found;
  uint16_t error = dos_find_first(pattern, kAttrDirectory, found);
  // Other search errors leave the list empty and end in "File not found" below the header.
  if (error == kDosPathNotFound) {
    say("Path not found\r\n");
    return;
  }
  for (; error == kDosOk; error = dos_find_next(found)) entries.push_back(found);
  Pager pager{has_switch(arguments, 'P')};
  pager.line("\r\n");
  pager.line(std::string(" Volume in drive ") + static_cast<char>('A' + folder.drive) + " has no label\r\n");
  pager.line(" Directory of " + dos_path_text(folder) + "\r\n");
  pager.line("\r\n");
  if (entries.empty()) {
    say("File not found\r\n");
    return;
  }
  // DOS 5 counts the folders among the files.
  const auto files = static_cast<unsigned>(entries.size());
  unsigned long long total = 0;
  int size_width = 10;
  for (const FindData& e : entries) {
    if (e.attributes & kAttrDirectory) continue;
    total += e.size;
    if (e.size >= 1000000000u) size_width = 11;
  }
  if (has_switch(arguments, 'W')) {
    std::string row;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      row += wide_entry(entries[i]);
      // Seven entries flush at i = 4 and again at i = 6, the short last row.
      if (i % 5 == 4 || i + 1 == entries.size()) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        pager.line(row + "\r\n");
        row.clear();
      }
    }
  } else {
    for (const FindData& e : entries) pager.line(dir_line(e, size_width));
  }
  char line[96];
  // At width 10 this is 9 + 8 + 11 = 28 columns, so the total ends where the free space below
  // does.
  std::snprintf(line, sizeof line, "%9u file(s)%*llu bytes\r\n", files, size_width + 1, total);
  pager.line(line);
  std::snprintf(line, sizeof line, "%28lu bytes free\r\n", bytes_free(folder.drive));
  pager.line(line);
}

}  // namespace pc
