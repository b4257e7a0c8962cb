// SPDX-License-Identifier: MIT
#include "host/launcher/installed_issue.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/machine/program_folder.h"
#include "platform/machine/words.h"

// Where the installed disk lies as seen from the installed launcher's folder (libexec/byte-herald).
#ifndef BH_INSTALLED_DISK_FROM_EXE
#define BH_INSTALLED_DISK_FROM_EXE "../../share/byte-herald"
#endif

namespace pc {
namespace fs = std::filesystem;

namespace {

// Every start of the issue has a printout file of its own, so one run's pages are never written
// over by the next; a run that printed nothing leaves none behind.
std::string& printout_of_this_run() {
  static std::string path;
  return path;
}

void remove_unused_printout() {
  std::error_code ec;
  const std::string& path = printout_of_this_run();
  if (!path.empty() && fs::is_regular_file(path, ec) && fs::file_size(path, ec) == 0) fs::remove(path, ec);
}

std::string next_printout_path(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "print_%04d.txt", n);
    if (!fs::exists(folder / name, ec)) return (folder / name).string();
  }
  return (folder / "print_9999.txt").string();
}

bool is_disk(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(folder / "boot.exe", ec);
}

// What the stamp keeps of a disk: its folder and each entry's name, size and time of change, in
// the order of the names.
std::string disk_listing(const fs::path& disk) {
  std::set<std::string> lines;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(disk, ec)) {
    std::error_code e;
    const auto size = entry.is_regular_file(e) ? entry.file_size(e) : 0;
    // (The page's C++ library counts file times in a 128-bit integer, which to_string lacks.)
    const auto time = static_cast<long long>(entry.last_write_time(e).time_since_epoch().count());
    lines.insert(entry.path().filename().string() + " " + std::to_string(size) + " " + std::to_string(time));
  }
  std::string out = "disk " + disk.string() + "\n";
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Copies one entry of the disk into the copy through a temporary name beside the copy (never inside
// it, where a program could list it), so a copy is never seen half written.
std::optional<std::string> copy_entry(const fs::path& from, const fs::path& into, const fs::path& scratch) {
  std::error_code ec;
  fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(scratch, into / from.filename(), ec);
  if (ec) {
    const std::string why = ec.message();
    fs::remove(scratch, ec);
    return "cannot copy " + from.string() + " into " + into.string() + ": " + why;
  }
  return std::nullopt;
}

bool is_option_named(const std::string& word, std::string_view name) {
  return word.starts_with("--" + std::string(name) + "=");
}

bool maps_drive_c(const std::string& word) {
  return is_option_named(word, "drive") && word.size() > 8 && (word[8] == 'C' || word[8] == 'c');
}

}  // namespace

bool started_as_issue(std::string_view argv0) {
  const std::size_t slash = argv0.rfind('/');
  return argv0.substr(slash == std::string_view::npos ? 0 : slash + 1) == kIssueCommand;
}

std::string issue_data_folder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  fs::path data;
  if (xdg != nullptr && xdg[0] == '/') {
    data = xdg;
  } else if (home != nullptr && *home != '\0') {
    data = fs::path(home) / ".local" / "share";
  } else {
    std::error_code ec;
    data = fs::temp_directory_path(ec);
  }
  return (data / "byte-herald").string();
}

std::string find_issue_disk(const std::string& exe_folder) {
  for (const char* relative : {BH_INSTALLED_DISK_FROM_EXE, "../disk"}) {
    const fs::path candidate = fs::path(exe_folder) / relative;
    std::error_code ec;
    if (is_disk(candidate)) return fs::canonical(candidate, ec).string();
  }
  return {};
}

std::optional<std::string> refresh_disk_copy(const std::string& disk, const std::string& copy,
                                             const std::string& stamp) {
  std::error_code ec;
  fs::create_directories(copy, ec);
  if (!fs::is_directory(copy, ec)) return "cannot make the folder " + copy;
  const std::string listing = disk_listing(disk);
  const bool changed = read_text(stamp) != listing;
  const fs::path scratch = fs::path(stamp).parent_path() / ".copying";
  for (const auto& entry : fs::directory_iterator(disk, ec)) {
    const fs::path target = fs::path(copy) / entry.path().filename();
    std::error_code e;
    const bool present = fs::exists(target, e);
    if (fs::is_directory(entry.path(), e) || (present && !changed)) continue;
    if (auto error = copy_entry(entry.path(), copy, scratch)) return error;
  }
  if (ec) return "cannot read the issue's disk " + disk + ": " + ec.message();
  std::ofstream out(stamp, std::ios::binary | std::ios::trunc);
  out << listing;
  if (!out.flush()) return "cannot write " + stamp;
  return std::nullopt;
}

std::optional<std::string> issue_launcher_words(std::vector<std::string>& words) {
  std::vector<std::string> options;
  const char* text = std::getenv("PC_OPTIONS");
  for (std::string& word : split_words(text ? text : "")) options.push_back(std::move(word));
  for (const std::string& word : words) {
    if (word == "--") continue;
    options.push_back(word);
  }
  bool drive_c = false, printer = false;
  for (const std::string& word : options) {
    if (!word.starts_with("--")) return "takes options only (those of pc), not '" + word + "'";
    drive_c = drive_c || maps_drive_c(word);
    printer = printer || is_option_named(word, "printer");
  }
  const std::string disk = find_issue_disk(program_folder());
  if (disk.empty()) return "the issue's disk is not installed beside " + program_folder();
  const fs::path data = issue_data_folder();
  if (!drive_c) {
    const fs::path copy = data / "disk";
    if (auto error = refresh_disk_copy(disk, copy.string(), (data / "disk.stamp").string())) return error;
    options.push_back("--drive=C:" + copy.string());
  }
  if (!printer) {
    printout_of_this_run() = next_printout_path(data / "printouts");
    options.push_back("--printer=" + printout_of_this_run());
    std::atexit(remove_unused_printout);
  }
  options.push_back("--");
  options.push_back("boot");
  words = std::move(options);
  return std::nullopt;
}

std::string_view issue_usage() {
  return "usage: byte-herald [OPTIONS]   (byte-herald --help, byte-herald --version)\n"
         "  Starts Byte Herald 05: the start-up dialogue on the issue's disk, in a window when there\n"
         "  is a display, else in the terminal.\n"
         "  OPTIONS are those of pc (pc --help); PC_OPTIONS may hold more.\n"
         "  Drive C: is a copy of the installed disk in $XDG_DATA_HOME/byte-herald/disk\n"
         "  (~/.local/share/byte-herald/disk), where saved pictures go; printouts go to\n"
         "  .../byte-herald/printouts.\n"
         "  The manual page: man byte-herald (byte-herald(1)); the options in pc(1).\n";
}

std::optional<int> prepare_issue_command(std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "--help" || w == "-h") {
      std::fputs(issue_usage().data(), stdout);
      return 0;
    }
    if (w == "--version") {
      std::puts("byte-herald 1.0, Byte Herald 05 on the emulated PC");
      return 0;
    }
  }
  if (auto error = issue_launcher_words(words)) {
    std::fprintf(stderr, "byte-herald: %s (byte-herald --help tells more)\n", error->c_str());
    return 2;
  }
  return std::nullopt;
}

}  // namespace pc
