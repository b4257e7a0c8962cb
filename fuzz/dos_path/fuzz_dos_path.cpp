// SPDX-License-Identifier: MIT
// Any folder and any DOS path: the first line of the input is a path, every further line a host
// entry of drive C: ("name", "folder/", "sub/name", or "name>target" for a symbolic link to any
// target). Beside the drive lies a folder it must never reach. Whatever the path, what it resolves
// to stays in the drive; every folder's short names are distinct, valid as DOS writes them, and
// each leads back to its own entry.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz_dos_path: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string real(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool inside(const std::string& root, const std::string& path) {
  return path == root || path.rfind(root + "/", 0) == 0;
}

bool usable_component(std::string_view c) {
  return !c.empty() && c != "." && c != ".." && c.size() < 200 && c.find('\0') == std::string_view::npos;
}

// One line of the input as an entry of the drive; lines that name no usable entry are passed over.
void make_entry(const fs::path& root, std::string_view line) {
  std::string_view target;
  const std::size_t arrow = line.find('>');
  const bool link = arrow != std::string_view::npos;
  if (link) {
    target = line.substr(arrow + 1);
    line = line.substr(0, arrow);
  }
  const bool folder = !line.empty() && line.back() == '/';
  if (folder) line.remove_suffix(1);
  const std::size_t slash = line.find('/');
  const std::string_view parent =
      slash == std::string_view::npos ? std::string_view() : line.substr(0, slash);
  const std::string_view name = slash == std::string_view::npos ? line : line.substr(slash + 1);
  if (!usable_component(name) || (slash != std::string_view::npos && !usable_component(parent))) return;
  if (name.find('/') != std::string_view::npos) return;
  std::error_code ec;
  const fs::path at = parent.empty() ? root : root / std::string(parent);
  fs::create_directory(at, ec);
  if (ec || fs::is_symlink(at, ec) || !fs::is_directory(at, ec)) return;
  const fs::path path = at / std::string(name);
  if (fs::exists(fs::symlink_status(path, ec))) return;
  if (link) {
    if (target.empty() || target.find('\0') != std::string_view::npos) return;
    fs::create_symlink(std::string(target), path, ec);
  } else if (folder) {
    fs::create_directory(path, ec);
  } else {
    std::ofstream(path) << "x";
  }
}

// Every short name of the folder at `dos_folder` ("C:\PICS") is distinct, as DOS writes it, and
// resolves to its own entry (unless that entry is a link out of the drive); folders are walked
// down without following links.
void check_folder(const pc::DosState& dos, const std::string& root, const std::string& host_folder,
                  const std::string& dos_folder, int depth) {
  const auto listing = pc::folder_listing(host_folder);
  std::set<std::string> seen;
  for (const pc::FolderEntry& e : listing->entries) {
    if (!seen.insert(e.short_name).second) fail("short name twice", e.short_name);
    if (pc::normalize_dos_name(e.short_name) != e.short_name)
      fail("short name DOS cannot write", e.short_name);
    const std::string entry = host_folder + "/" + e.host_name;
    if (pc::leaves_drive(root, entry)) continue;
    pc::HostPath found;
    const std::string dos_path = dos_folder + "\\" + e.short_name;
    if (pc::resolve_dos_path(dos, dos_path, found) != pc::kDosOk || !found.exists || found.entry != entry) {
      fail("short name does not lead to its entry", dos_path + " for " + entry);
    }
    struct stat st;
    if (depth < 3 && lstat(entry.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      check_folder(dos, root, entry, dos_path, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The same folder each run: a fresh one each time would grow the listing cache, which the leak
  // check would then scan after every run.
  const fs::path base = fs::temp_directory_path() / ("bh-fuzz-path-" + std::to_string(getpid()));
  const fs::path root = base / "c";
  fs::create_directories(root);
  fs::create_directories(base / "outside");
  std::ofstream(base / "outside" / "secret.txt") << "secret";
  std::size_t start = input.find('\n');
  const std::string_view path = input.substr(0, start);
  int entries = 0;
  while (start != std::string_view::npos && start < input.size() && entries < 32) {
    const std::size_t end = input.find('\n', start + 1);
    make_entry(root, input.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
    start = end;
    ++entries;
  }

  const auto dos = std::make_unique<pc::DosState>();
  if (!pc::map_drive(*dos, 2, root.string())) fail("cannot map", root.string());
  dos->current_drive = 2;
  const std::string real_root = real(root.string());
  pc::HostPath found;
  pc::DosPath parsed;
  if (pc::resolve_dos_path(*dos, path, found, &parsed) == pc::kDosOk) {
    // Where a new file would go, or what exists, is in the drive (a dangling link is the link).
    if (!inside(real_root, real(found.parent))) fail("parent outside the drive", found.parent);
    if (!parsed.parts.empty() && !inside(real_root, real(fs::path(found.entry).parent_path().string()))) {
      fail("entry outside the drive", found.entry);
    }
    // Nothing that exists leads out of the drive.
    const std::string host = real(found.host);
    if (found.exists && (found.is_dir || found.is_regular) && !inside(real_root, host)) {
      fail("path outside the drive", std::string(path) + " -> " + found.host);
    }
  }
  check_folder(*dos, real_root, real_root, "C:", 0);
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
