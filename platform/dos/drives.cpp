// SPDX-License-Identifier: MIT
#include "platform/dos/drives.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drafts.h"

namespace pc {
namespace {

std::string join_host(const std::string& folder, std::string_view name) {
  if (folder == "/") return "/" + std::string(name);
  return folder + "/" + std::string(name);
}

std::optional<std::string> real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

bool inside_root(const std::string& root, const std::string& real) {
  if (root == "/") return true;
  return real == root ||
         (real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/');
}

std::optional<FolderEntry> find_entry(const std::string& folder, const std::string& dos_name) {
  const std::shared_ptr<const FolderListing> listing = folder_listing(folder);
  const auto found = listing->by_short_name.find(dos_name);
  if (found == listing->by_short_name.end()) return std::nullopt;
  return listing->entries[found->second];
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

bool map_drive(DosState& dos, uint8_t drive, const std::string& host_dir) {
  if (drive >= kDriveCount) return false;
  const std::optional<std::string> real = real_path(host_dir);
  struct stat st;
  if (!real || real->size() >= kHostPathMax || stat(real->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return false;
  }
  DriveState& d = dos.drives[drive];
  d.mapped = 1;
  std::memset(d.host_root, 0, sizeof d.host_root);
  std::memcpy(d.host_root, real->data(), real->size());
  std::memset(d.cwd, 0, sizeof d.cwd);
  if (drive >= dos.last_drive) dos.last_drive = drive + 1;
  remove_stale_drafts(*real);  // a killed run's, where the file system made no file of no name
  return true;
}

bool drive_mapped(const DosState& dos, uint8_t drive) {
  return drive < kDriveCount && dos.drives[drive].mapped;
}

uint16_t parse_dos_path(const DosState& dos, std::string_view path, DosPath& out, bool wildcards) {
  out = DosPath{};
  out.drive = dos.current_drive;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return kDosPathNotFound;
    out.drive = static_cast<uint8_t>((letter & ~0x20) - 'A');
    path.remove_prefix(2);
  }
  if (!drive_mapped(dos, out.drive)) return kDosInvalidDrive;
  if (path.empty()) return kDosPathNotFound;

  std::vector<std::string_view> words;
  if (!is_separator(path.front())) {
    std::string_view cwd = dos.drives[out.drive].cwd;
    for (std::size_t start = 0; start < cwd.size();) {
      const std::size_t end = std::min(cwd.find('\\', start), cwd.size());
      if (end > start) out.parts.emplace_back(cwd.substr(start, end - start));
      start = end + 1;
    }
  }
  for (std::size_t start = 0; start < path.size();) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) words.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word == ".") continue;
    if (word == "..") {
      if (out.parts.empty()) return kDosPathNotFound;  // above the drive's root
      out.parts.pop_back();
      continue;
    }
    const bool last = i + 1 == words.size();
    const std::optional<std::string> name = normalize_dos_name(word, wildcards && last);
    if (!name || *name == "." || *name == "..") return kDosPathNotFound;
    out.parts.push_back(*name);
  }
  return kDosOk;
}

std::string dos_path_text(const DosPath& path) {
  std::string text;
  text += static_cast<char>('A' + path.drive);
  text += ":\\";
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) text += '\\';
    text += path.parts[i];
  }
  return text;
}

uint16_t resolve_host_path(const DosState& dos, const DosPath& path, HostPath& out) {
  out = HostPath{};
  if (!drive_mapped(dos, path.drive)) return kDosInvalidDrive;
  const std::string root = dos.drives[path.drive].host_root;
  std::string folder = root;
  if (path.parts.empty()) {
    out.host = out.entry = out.parent = root;
    out.exists = out.is_dir = true;
    return kDosOk;
  }
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    const bool last = i + 1 == path.parts.size();
    const std::optional<FolderEntry> found = find_entry(folder, path.parts[i]);
    const std::optional<std::string> host_name = found ? std::optional(found->host_name) : std::nullopt;
    const std::string entry = found ? entry_path(folder, *found) : std::string();
    // Symbolic links are followed only while they stay inside the drive's folder; one that leads
    // out is no entry at all. A file the host shows in an entry's place is the drive's.
    const std::optional<std::string> real = host_name ? real_path(entry) : std::nullopt;
    const bool shown = real && (inside_root(root, *real) || !found->shown.empty());
    if (!host_name || (real && !shown)) {
      if (!last) return kDosPathNotFound;
      out.parent = folder;
      out.host = out.entry = join_host(folder, path.parts[i]);
      out.name = path.parts[i];
      return kDosOk;
    }
    struct stat st;
    if (!real || stat(real->c_str(), &st) != 0) {
      // A dangling link: it can be deleted or renamed, never written through (that would create
      // its target, wherever it points).
      if (!last) return kDosPathNotFound;
      out.parent = folder;
      out.host = out.entry = entry;
      out.name = path.parts[i];
      out.exists = true;
      return kDosOk;
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) return kDosPathNotFound;
      folder = *real;
      continue;
    }
    out.parent = folder;
    out.host = *real;
    out.entry = entry;
    out.name = path.parts[i];
    out.exists = true;
    out.is_dir = S_ISDIR(st.st_mode);
    out.is_regular = S_ISREG(st.st_mode);
  }
  return kDosOk;
}

uint16_t resolve_dos_path(const DosState& dos, std::string_view text, HostPath& out, DosPath* parsed) {
  DosPath path;
  if (const uint16_t error = parse_dos_path(dos, text, path)) return error;
  if (parsed) *parsed = path;
  return resolve_host_path(dos, path, out);
}

bool leaves_drive(const std::string& root, const std::string& entry_path) {
  struct stat st;
  if (lstat(entry_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  const std::optional<std::string> real = real_path(entry_path);
  return real && !inside_root(root, *real);
}

uint16_t resolve_dos_directory(const DosState& dos, const DosPath& path, std::string& host_dir) {
  HostPath found;
  if (const uint16_t error = resolve_host_path(dos, path, found)) {
    return error == kDosFileNotFound ? uint16_t{kDosPathNotFound} : error;
  }
  if (!found.exists || !found.is_dir) return kDosPathNotFound;
  host_dir = found.host;
  return kDosOk;
}

}  // namespace pc
