// SPDX-License-Identifier: MIT
// DOS 8.3 names: checking and normalising what a program writes, the short names under which host
// files appear, and the wildcard patterns of find first/next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pc {

// A name component as DOS takes it: upper case, the base cut to 8 and the extension to 3
// characters ("readme.text" -> "README.TEX", "NAME." -> "NAME"). Empty for a name DOS refuses
// (a character outside the 8.3 set, two dots, no base). With `wildcards`, "*" and "?" pass.
std::optional<std::string> normalize_dos_name(std::string_view component, bool wildcards = false);

// A host name that DOS could show as it is (any case): "Readme.txt" yes, "long name.html" no.
bool is_valid_83(std::string_view host_name);

// The DOS devices, which a name of any folder, with any extension, stands for: NUL, CON, PRN,
// AUX, LPT1, COM1 (`name83` as normalize_dos_name gives it).
enum class DosDevice : uint8_t { none, nul, con, prn, aux };
DosDevice device_of_name(std::string_view name83);

// The 11-character directory form, "NAME    EXT"; "*" fills the rest of its field with "?".
std::string fcb_form(std::string_view name83);
// "?" in the pattern matches any character, the blank padding included.
bool fcb_match(std::string_view fcb_pattern, std::string_view fcb_name);

// One entry of a host folder with the name DOS shows for it.
struct FolderEntry {
  std::string host_name;
  std::string short_name;  // "NAME.EXT", upper case
  std::string shown;       // the host file shown in its place (drive_overlay.h), else empty
};

// The host path of an entry of `folder`: the file shown in its place, or the entry itself.
std::string entry_path(const std::string& folder, const FolderEntry& entry);

// The entries of a host folder in a stable order (host names sorted bytewise), "." and ".."
// left out. Host names that are valid 8.3 names keep them (upper-cased) unless an earlier entry
// took that name; every other entry gets a generated "BASE~N.EXT" that no other entry has. An
// overlaid entry takes its short name with the extension GIF (or the next free "BASE~N.GIF").
std::vector<FolderEntry> list_folder(const std::string& host_dir);

// A folder's entries with an index by short name.
struct FolderListing {
  std::vector<FolderEntry> entries;
  std::unordered_map<std::string, std::size_t> by_short_name;
};
// The listing of a host folder, made once and reused while the folder is unchanged (the same
// folder, neither its modification nor its change time moved, and listed long enough after its
// last change that a change in the same clock tick cannot have been missed).
std::shared_ptr<const FolderListing> folder_listing(const std::string& host_dir);

// Short names for a given list of host names (the pure part of list_folder), in the given order.
std::vector<std::string> short_names_for(const std::vector<std::string>& sorted_host_names);

}  // namespace pc
