// SPDX-License-Identifier: MIT
// The interpreter's built-ins for files: COPY (A+B concatenates), REN, DEL/ERASE, MD, RD and TYPE,
// with DOS's messages. They go through the DOS calls, so they reach only the drives' folders and
// keep the names and limits a program's files have.
#include <string>
#include <vector>

#include "platform/dos/command_internal.h"
#include "platform/dos/command_words.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// "C:\PICS\" of "C:\PICS\*.GIF": what goes before a found name.
std::string folder_part(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/:");
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

bool has_wildcards(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

bool is_folder(const std::string& path) {
  DosPath parsed;
  std::string host;
  return parse_dos_path(dos_state(machine()), path, parsed) == kDosOk &&
         resolve_dos_directory(dos_state(machine()), parsed, host) == kDosOk;
}

// "X:", "X:\", "FOLDER\" and folders name all their files.
std::string as_pattern(const std::string& path) {
  if (path.empty()) return "*.*";
  const char last = path.back();
  if (last == '\\' || last == '/' || last == ':') return path + "*.*";
  if (!has_wildcards(path) && is_folder(path)) return path + "\\*.*";
  return path;
}

// The files a pattern finds (names only, folders left out).
std::vector<std::string> files_matching(const std::string& pattern, uint16_t& error) {
  std::vector<std::string> names;
  FindData found;
  error = dos_find_first(pattern, 0, found);
  for (uint16_t e = error; e == kDosOk; e = dos_find_next(found)) {
    if (!(found.attributes & kAttrDirectory)) names.emplace_back(found.name);
  }
  return names;
}

// A name made from `pattern` as DOS's REN and COPY make it: "?" and "*" take the source's
// characters, everything else is the pattern's.
std::string name_from_pattern(const std::string& source, const std::string& pattern) {
  const std::string from = fcb_form(source), to = fcb_form(upper(pattern));
  std::string out(11, ' ');
  for (std::size_t i = 0; i < 11; ++i) out[i] = to[i] == '?' ? from[i] : to[i];
  std::string base = out.substr(0, 8), ext = out.substr(8);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  while (!ext.empty() && ext.back() == ' ') ext.pop_back();
  return ext.empty() ? base : base + "." + ext;
}

std::string full_name(const std::string& path) {
  DosPath parsed;
  if (parse_dos_path(dos_state(machine()), path, parsed, true) != kDosOk) return upper(path);
  return dos_path_text(parsed);
}

// The command's words; none, with DOS's message said, when it was given none.
std::vector<std::string> required_words(std::string_view arguments) {
  std::vector<std::string> words = argument_words(arguments);
  if (words.empty()) say("Required parameter missing\r\n");
  return words;
}

void say_copied(unsigned count) {
  say("        " + std::to_string(count) + " file(s) copied\r\n");
}

// Appends the bytes of `from` to the open file `to`. False when the disk took fewer bytes.
bool append_file(const std::string& from, uint16_t to, bool& read_failed) {
  uint16_t in = 0;
  if (dos_open(from, kOpenRead, in) != kDosOk) {
    read_failed = true;
    return true;
  }
  uint8_t buffer[4096];
  bool whole = true;
  for (;;) {
    uint16_t got = 0, put = 0;
    if (dos_read(in, buffer, sizeof buffer, got) != kDosOk || got == 0) break;
    if (dos_write(to, buffer, got, put) != kDosOk || put < got) {
      whole = false;
      break;
    }
  }
  dos_close(in);
  return whole;
}

// Copies `sources` into one file `target` (the bytes of each in turn). Returns false and says why
// when it could not.
bool copy_into(const std::vector<std::string>& sources, const std::string& target) {
  for (const std::string& s : sources) {
    if (full_name(s) == full_name(target) && sources.size() == 1) {
      say("File cannot be copied onto itself\r\n");
      return false;
    }
  }
  uint16_t out = 0;
  if (dos_create(target, 0, out) != kDosOk) {
    say("File creation error\r\n");
    return false;
  }
  bool read_failed = false, whole = true;
  // The target keeps its old bytes until it is closed: A+B into A reads A as it was.
  for (const std::string& s : sources) whole = append_file(s, out, read_failed) && whole;
  if (dos_close(out) != kDosOk || !whole) {
    say("Insufficient disk space\r\n");
    return false;
  }
  if (read_failed) say("File not found\r\n");
  return true;
}

// COPY SOURCE [TARGET]: "+" between sources joins them; several sources into one file join too.
void copy_files(const std::vector<std::string>& words) {
  std::vector<std::string> parts;
  std::string text = words[0];
  for (std::size_t start = 0;;) {
    const std::size_t plus = text.find('+', start);
    parts.push_back(text.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  bool joined = parts.size() > 1;
  std::vector<std::string> sources;  // each with its folder
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    const std::string pattern = as_pattern(part);
    uint16_t error = 0;
    const std::vector<std::string> names = files_matching(pattern, error);
    if (error == kDosInvalidDrive) {
      say(kInvalidDrive);
      return;
    }
    for (const std::string& n : names) sources.push_back(folder_part(pattern) + n);
    if (names.empty() && !joined) {
      say("File not found - " + upper(part) + "\r\n");
      say_copied(0);
      return;
    }
  }
  if (sources.empty()) {
    say("File not found - " + upper(words[0]) + "\r\n");
    say_copied(0);
    return;
  }
  std::string target = words.size() > 1 ? words[1] : (joined ? sources[0] : std::string());
  DosPath target_path;
  if (parse_dos_path(dos_state(machine()), as_pattern(target), target_path, true) == kDosInvalidDrive) {
    say(kInvalidDrive);
    return;
  }
  const bool many = joined || has_wildcards(words[0]);
  const bool into_folder = target.empty() || target.back() == '\\' || target.back() == ':' ||
                           (!has_wildcards(target) && is_folder(target));
  if (!target.empty() && target.back() != '\\' && target.back() != ':' && into_folder) target += '\\';
  if (into_folder && joined) target += sources[0].substr(folder_part(sources[0]).size());
  if (!into_folder && !has_wildcards(target) && sources.size() > 1) joined = true;
  if (joined || (!into_folder && !has_wildcards(target))) {
    if (many || sources.size() > 1) {
      for (const std::string& s : sources) say(upper(s) + "\r\n");
    }
    say_copied(copy_into(sources, target) ? 1 : 0);
    return;
  }
  unsigned copied = 0;
  for (const std::string& s : sources) {
    const std::string name = s.substr(folder_part(s).size());
    const std::string folder = folder_part(target);
    const std::string to =
        into_folder ? target + name : folder + name_from_pattern(name, target.substr(folder.size()));
    if (many) say(upper(s) + "\r\n");
    if (!copy_into({s}, to)) break;
    ++copied;
  }
  say_copied(copied);
}

}  // namespace

void run_copy(std::string_view arguments) {
  // "A + B" is "A+B".
  std::string text;
  for (const std::string& w : argument_words(arguments)) {
    if (!text.empty() && text.back() != '+' && w.front() != '+') text += ' ';
    text += w;
  }
  std::vector<std::string> words = required_words(text);
  if (words.empty()) return;
  if (words.size() > 2) {
    say("Too many parameters - " + words[2] + "\r\n");
    return;
  }
  copy_files(words);
}

void run_rename(std::string_view arguments) {
  const std::vector<std::string> words = argument_words(arguments);
  if (words.size() < 2) {
    say("Required parameter missing\r\n");
    return;
  }
  if (words.size() > 2) {
    say("Too many parameters - " + words[2] + "\r\n");
    return;
  }
  if (words[1].find_first_of("\\/:") != std::string::npos) {
    say("Invalid parameter\r\n");  // the new name is a name, not a path
    return;
  }
  uint16_t error = 0;
  const std::vector<std::string> names = files_matching(words[0], error);
  if (error == kDosInvalidDrive) {
    say(kInvalidDrive);
    return;
  }
  bool all = !names.empty();
  const std::string folder = folder_part(words[0]);
  for (const std::string& n : names) {
    if (dos_rename(folder + n, folder + name_from_pattern(n, words[1])) != kDosOk) all = false;
  }
  if (!all) say("Duplicate file name or file not found\r\n");
}

void run_delete(std::string_view arguments) {
  const std::vector<std::string> words = required_words(arguments);
  if (words.empty()) return;
  const std::string pattern = as_pattern(words[0]);
  const std::string last = pattern.substr(folder_part(pattern).size());
  if (fcb_form(last) == std::string(11, '?')) {
    say("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
    const std::string answer(trim(console_read_line(3)));
    if (answer.empty() || (answer[0] & ~0x20) != 'Y') return;
  }
  uint16_t error = 0;
  const std::vector<std::string> names = files_matching(pattern, error);
  if (error == kDosInvalidDrive) {
    say(kInvalidDrive);
    return;
  }
  if (error == kDosPathNotFound) {
    say("Path not found\r\n");
    return;
  }
  if (names.empty()) {
    say("File not found\r\n");
    return;
  }
  for (const std::string& n : names) {
    if (dos_delete(folder_part(pattern) + n) != kDosOk) say("Access denied - " + n + "\r\n");
  }
}

void run_make_directory(std::string_view arguments) {
  const std::vector<std::string> words = required_words(arguments);
  if (words.empty()) return;
  const uint16_t error = dos_mkdir(words[0]);
  if (error == kDosInvalidDrive) {
    say(kInvalidDrive);
  } else if (error != kDosOk) {
    say("Unable to create directory\r\n");
  }
}

void run_remove_directory(std::string_view arguments) {
  const std::vector<std::string> words = required_words(arguments);
  if (words.empty()) return;
  const uint16_t error = dos_rmdir(words[0]);
  if (error == kDosInvalidDrive) {
    say(kInvalidDrive);
  } else if (error == kDosCurrentDirectory) {
    say("Attempt to remove current directory - " + upper(words[0]) + "\r\n");
  } else if (error != kDosOk) {
    say("Invalid path, not directory,\r\nor directory not empty\r\n");
  }
}

// TYPE: a file's bytes to standard output, up to its end or an end-of-file mark (1Ah).
void run_type(std::string_view arguments) {
  const std::vector<std::string> words = required_words(arguments);
  if (words.empty()) return;
  uint16_t handle = 0;
  const uint16_t error = dos_open(words[0], kOpenRead, handle);
  if (error == kDosInvalidDrive) {
    say(kInvalidDrive);
    return;
  }
  if (error == kDosPathNotFound) {
    say("Path not found\r\n");
    return;
  }
  if (error != kDosOk) {
    say("File not found - " + upper(words[0]) + "\r\n");
    return;
  }
  uint8_t buffer[512];
  for (;;) {
    uint16_t got = 0;
    if (dos_read(handle, buffer, sizeof buffer, got) != kDosOk || got == 0) break;
    std::size_t shown = 0;
    while (shown < got && buffer[shown] != 0x1A) ++shown;
    say(std::string_view(reinterpret_cast<const char*>(buffer), shown));
    if (shown < got) break;
  }
  dos_close(handle);
}

}  // namespace pc
