// SPDX-License-Identifier: MIT
// Host paths of the launcher's command line turned into DOS names: lines of the input that start
// with "+" make entries of a scratch folder ("+c/name", "+other/folder/", "+c/link>target"),
// whose c/ is drive C:; every other line is an argument, a path under that folder. An argument
// that comes back changed is a DOS name that leads to the very file (or folder, and the same
// pattern) the host path named, on a drive mapped to hold it.
#include <limits.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_api.h"
#include "platform/dos/drives.h"
#include "platform/dos/host_arguments.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_host_arguments: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string real(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool usable_component(std::string_view c) {
  return !c.empty() && c != "." && c != ".." && c.size() < 100 && c.find('\0') == std::string_view::npos;
}

// "+a/b/c", "+a/b/" (a folder) or "+a/b>target" (a link) under `base`; a line naming no usable
// entry is passed over.
void make_entry(const fs::path& base, std::string_view line) {
  std::string target;
  const std::size_t arrow = line.find('>');
  if (arrow != std::string_view::npos) {
    target = std::string(line.substr(arrow + 1));
    line = line.substr(0, arrow);
    if (target.empty() || target.find('\0') != std::string::npos) return;
  }
  const bool folder = !line.empty() && line.back() == '/';
  if (folder) line.remove_suffix(1);
  fs::path at = base;
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t slash = line.find('/', start);
    parts.push_back(line.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (parts.size() > 4) return;
  for (const std::string_view p : parts) {
    if (!usable_component(p)) return;
  }
  std::error_code ec;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    at /= std::string(parts[i]);
    if (fs::is_symlink(at, ec)) return;
    fs::create_directory(at, ec);
    if (!fs::is_directory(at, ec)) return;
  }
  at /= std::string(parts.back());
  if (fs::exists(fs::symlink_status(at, ec))) return;
  if (!target.empty()) {
    fs::create_symlink(target, at, ec);
  } else if (folder) {
    fs::create_directory(at, ec);
  } else {
    std::ofstream(at) << "x";
  }
}

bool has_wildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

// The DOS name `dos_name` given for the host path `argument` leads where the host path does.
void check_argument(const pc::DosState& dos, const std::string& argument, const std::string& dos_name) {
  if (dos_name.size() < 3 || dos_name[1] != ':' || dos_name[2] != '\\') fail("no DOS path", dos_name);
  const uint8_t drive = static_cast<uint8_t>(dos_name[0] - 'A');
  if (drive >= pc::kDriveCount || !pc::drive_mapped(dos, drive)) fail("a drive not mapped", dos_name);
  std::string named = argument;
  std::string dos_named = dos_name;
  const std::string last = argument.substr(argument.rfind('/') + 1);
  if (has_wildcard(last)) {
    // The pattern goes on as it was; the folder before it is named.
    if (dos_name.size() < last.size() ||
        dos_name.compare(dos_name.size() - last.size(), last.size(), last) != 0)
      fail("the pattern changed", argument + " -> " + dos_name);
    named = argument.substr(0, argument.size() - last.size());
    dos_named = dos_name.substr(0, dos_name.size() - last.size());
  }
  if (dos_named.size() > 3 && dos_named.back() == '\\') dos_named.pop_back();
  pc::HostPath found;
  if (pc::resolve_dos_path(dos, dos_named, found) != pc::kDosOk || !found.exists)
    fail("the DOS name leads nowhere", argument + " -> " + dos_name);
  if (real(found.host) != real(named)) fail("the DOS name leads elsewhere", argument + " -> " + dos_name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The same folder each run: a fresh one each time would grow the listing cache.
  const fs::path base = fs::temp_directory_path() / ("bh-fuzz-arguments-" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(base, ec);
  fs::create_directories(base / "c");
  fs::create_directories(base / "other");
  std::vector<std::string> arguments;
  int lines = 0;
  for (std::size_t start = 0; start < input.size() && lines < 40; ++lines) {
    const std::size_t end = input.find('\n', start);
    const std::string_view line = input.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? input.size() : end + 1;
    if (!line.empty() && line[0] == '+') {
      make_entry(base, line.substr(1));
    } else if (arguments.size() < 16) {
      arguments.push_back(base.string() + "/" + std::string(line));
    }
  }

  const auto dos = std::make_unique<pc::DosState>();
  if (!pc::map_drive(*dos, 2, (base / "c").string())) fail("cannot map", base.string());
  const std::vector<std::string> out = pc::dos_arguments_from_host(*dos, arguments);
  if (out.size() != arguments.size()) fail("arguments lost", std::string(input));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != arguments[i]) check_argument(*dos, arguments[i], out[i]);
  }
  fs::remove_all(base, ec);
  return 0;
}
