// SPDX-License-Identifier: MIT
// Drives mapped to host folders, and DOS paths turned into host paths that never leave the
// folder of their drive: ".." stops at the drive's root, a symbolic link may point anywhere inside
// the folder but nowhere outside it, and names are looked up by their DOS short names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_state.h"

namespace pc {

// Maps a drive (0 = A:) to a host folder; false when the folder does not exist.
bool map_drive(DosState& dos, uint8_t drive, const std::string& host_dir);
bool drive_mapped(const DosState& dos, uint8_t drive);

// A DOS path taken apart: its drive and its components from the drive's root (8.3, upper case).
struct DosPath {
  uint8_t drive = 0;
  std::vector<std::string> parts;
};

// Parses a path relative to the current drive and its current directory ("\" and "/" both
// separate). Returns 0 or a DOS error: 15 for a drive that is not mapped, 3 for a bad name or a
// ".." above the root. With `wildcards`, the last component may hold "*" and "?".
uint16_t parse_dos_path(const DosState& dos, std::string_view path, DosPath& out, bool wildcards = false);

// "C:\PICS\SUN.GIF" of a parsed path.
std::string dos_path_text(const DosPath& path);

// A parsed path found on the host.
struct HostPath {
  std::string host;    // the host path (the real path when it exists)
  std::string entry;   // the folder entry itself (a link, not what it points at): what DEL and REN act on
  std::string parent;  // the real host path of the folder it is in
  std::string name;    // its DOS name (the short name when it exists)
  bool exists = false;
  bool is_dir = false;
  bool is_regular = false;  // a plain file: the only kind that is opened (no FIFO, no device node)
};

// Finds the host path of a parsed path. Every folder on the way must exist (else 3); the last
// component may be missing (then `exists` is false and `host` is where a new file of that name
// goes). A link whose real path is outside the drive's folder is no entry of the drive (a folder
// on the way is not found, a last name does not exist). A dangling link exists but is neither
// file nor folder.
uint16_t resolve_host_path(const DosState& dos, const DosPath& path, HostPath& out);

// parse_dos_path and resolve_host_path together.
uint16_t resolve_dos_path(const DosState& dos, std::string_view path, HostPath& out,
                          DosPath* parsed = nullptr);

// True for a folder entry of the drive rooted at `root` that is a link leading out of it (and not
// to a built program): such an entry is neither listed nor found.
bool leaves_drive(const std::string& root, const std::string& entry_path);

// The folder a DOS directory path names (it must exist and be a folder): for chdir and searches.
uint16_t resolve_dos_directory(const DosState& dos, const DosPath& path, std::string& host_dir);

}  // namespace pc
