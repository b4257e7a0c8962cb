// SPDX-License-Identifier: MIT
#include "platform/dos/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/dos/dos_process.h"
#include "platform/dos/drafts.h"
#include "platform/dos/drive_overlay.h"

namespace pc {
namespace {

// The characters a FAT directory entry may hold besides letters and digits.
bool is_name_char(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  if (c >= 0x80) return true;  // code page 437 letters
  return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) != std::string_view::npos;
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_string(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

bool all_name_chars(std::string_view text, bool wildcards) {
  for (unsigned char c : text) {
    if (wildcards && (c == '*' || c == '?')) continue;
    if (!is_name_char(c)) return false;
  }
  return true;
}

// The basis of a generated name: upper case, valid characters only (others become "_"), blanks
// and leading dots dropped; the extension is what follows the last dot.
void generated_basis(std::string_view host_name, std::string& base, std::string& ext) {
  while (!host_name.empty() && host_name.front() == '.') host_name.remove_prefix(1);
  const std::size_t dot = host_name.rfind('.');
  std::string_view base_part = host_name.substr(0, dot);
  std::string_view ext_part = dot == std::string_view::npos ? std::string_view() : host_name.substr(dot + 1);
  const auto clean = [](std::string_view part, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < part.size() && out.size() < limit; ++i) {
      const unsigned char c = static_cast<unsigned char>(part[i]);
      if (c == ' ' || c == '.') continue;
      if (c >= 0x80) {
        // One "_" for a whole UTF-8 sequence.
        while (i + 1 < part.size() && (static_cast<unsigned char>(part[i + 1]) & 0xC0) == 0x80) ++i;
        out += '_';
      } else {
        out += is_name_char(c) ? upper(static_cast<char>(c)) : '_';
      }
    }
    return out;
  };
  base = clean(base_part, 8);
  ext = clean(ext_part, 3);
  if (base.empty()) base = "_";
}

}  // namespace

std::optional<std::string> normalize_dos_name(std::string_view component, bool wildcards) {
  if (component.empty()) return std::nullopt;
  if (component == "." || component == "..") return std::string(component);
  std::string_view base = component, ext;
  const std::size_t dot = component.find('.');
  if (dot != std::string_view::npos) {
    base = component.substr(0, dot);
    ext = component.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
  }
  if (base.empty()) return std::nullopt;
  if (!all_name_chars(base, wildcards) || !all_name_chars(ext, wildcards)) return std::nullopt;
  std::string out = upper_string(base.substr(0, 8));
  if (!ext.empty()) out += "." + upper_string(ext.substr(0, 3));
  return out;
}

bool is_valid_83(std::string_view host_name) {
  if (host_name == "." || host_name == "..") return false;
  const std::size_t dot = host_name.find('.');
  std::string_view base = host_name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : host_name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;  // "NAME." is no host 8.3 name
  for (unsigned char c : host_name.substr(0, dot)) {
    if (c >= 0x80 || !is_name_char(c)) return false;
  }
  for (unsigned char c : ext) {
    if (c >= 0x80 || !is_name_char(c)) return false;
  }
  return true;
}

DosDevice device_of_name(std::string_view name83) {
  const std::string_view base = name83.substr(0, name83.find('.'));
  if (base == "NUL") return DosDevice::nul;
  if (base == "CON") return DosDevice::con;
  if (base == "PRN" || base == "LPT1") return DosDevice::prn;
  if (base == "AUX" || base == "COM1") return DosDevice::aux;
  return DosDevice::none;
}

std::string fcb_form(std::string_view name83) {
  std::string out(11, ' ');
  const std::size_t dot = name83.find('.');
  const auto fill = [&](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (std::size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = upper(part[i]);
    }
  };
  if (name83 == "." || name83 == "..") {
    fill(name83, 0, 8);
    return out;
  }
  fill(name83.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(name83.substr(dot + 1), 8, 3);
  return out;
}

bool fcb_match(std::string_view fcb_pattern, std::string_view fcb_name) {
  if (fcb_pattern.size() != 11 || fcb_name.size() != 11) return false;
  for (std::size_t i = 0; i < 11; ++i) {
    if (fcb_pattern[i] != '?' && fcb_pattern[i] != fcb_name[i]) return false;
  }
  return true;
}

std::vector<std::string> short_names_for(const std::vector<std::string>& host_names) {
  std::vector<std::string> names(host_names.size());
  std::set<std::string> taken;
  // Valid 8.3 names first, so a generated name never takes the name of a real file.
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    if (!is_valid_83(host_names[i])) continue;
    std::string name = upper_string(host_names[i]);
    if (taken.insert(name).second) names[i] = name;
  }
  // Each basis goes on counting where its last name stopped: the numbers below are taken, so a
  // folder of many similar names costs no more than a short one per name.
  std::map<std::pair<std::string, std::string>, int> next_number;
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string base, ext;
    generated_basis(host_names[i], base, ext);
    int& n = next_number.try_emplace({base, ext}, 1).first->second;
    for (;; ++n) {
      const std::string tail = "~" + std::to_string(n);
      std::string name = base.substr(0, tail.size() < 8 ? 8 - tail.size() : 1) + tail;
      if (!ext.empty()) name += "." + ext;
      if (taken.insert(name).second) {
        names[i] = name;
        break;
      }
    }
  }
  return names;
}

namespace {

// An overlaid entry's short name with the extension GIF: its own base when no other entry has
// that name, else the next "BASE~N.GIF" free.
std::string overlay_name(const std::string& short_name, const std::set<std::string>& taken) {
  const std::string base = short_name.substr(0, short_name.find('.'));
  std::string name = base + ".GIF";
  const std::string stem = base.substr(0, base.find('~'));
  for (int n = 1; taken.count(name) != 0; ++n) {
    const std::string tail = "~" + std::to_string(n);
    name = stem.substr(0, tail.size() < 8 ? 8 - tail.size() : 1) + tail + ".GIF";
  }
  return name;
}

void show_overlays(const std::string& host_dir, std::vector<FolderEntry>& entries) {
  std::set<std::string> taken;
  for (const FolderEntry& e : entries) taken.insert(e.short_name);
  for (FolderEntry& e : entries) {
    std::string shown = overlay_of(host_dir, e.host_name);
    if (shown.empty()) continue;
    taken.erase(e.short_name);
    e.short_name = overlay_name(e.short_name, taken);
    taken.insert(e.short_name);
    e.shown = std::move(shown);
  }
}

std::vector<FolderEntry> read_folder(const std::string& host_dir) {
  std::vector<std::string> host_names;
  if (DIR* dir = opendir(host_dir.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || remove_if_stale_draft(host_dir, name)) continue;
      host_names.emplace_back(name);
    }
    closedir(dir);
  }
  std::sort(host_names.begin(), host_names.end());
  const std::vector<std::string> shorts = short_names_for(host_names);
  std::vector<FolderEntry> entries(host_names.size());
  for (std::size_t i = 0; i < host_names.size(); ++i) entries[i] = {host_names[i], shorts[i], {}};
  if (overlay_generation() != 0) show_overlays(host_dir, entries);
  return entries;
}

int64_t ns_of(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::optional<FolderStamp> stamp_of(const std::string& host_dir) {
  struct stat st;
  if (stat(host_dir.c_str(), &st) != 0) return std::nullopt;
  return FolderStamp{st.st_dev, st.st_ino, ns_of(st.st_mtim), ns_of(st.st_ctim)};
}

// File times come from a clock that may lag by a tick: a listing made this soon after the
// folder's last change may have missed a change with the same time stamp.
constexpr int64_t kSettledNs = 50'000'000;

// A few folders per process: a program works in one or two at a time.
constexpr std::size_t kCachedFolders = 16;

}  // namespace

std::shared_ptr<const FolderListing> folder_listing(const std::string& host_dir) {
  DosProcess& process = dos_process();
  const std::lock_guard<std::mutex> hold(process.folders_lock);
  std::unordered_map<std::string, CachedListing>& cache = process.folders;
  uint64_t& uses = process.folder_uses;
  const std::optional<FolderStamp> stamp = stamp_of(host_dir);
  auto found = cache.find(host_dir);
  const uint64_t overlays = overlay_generation();
  if (stamp && found != cache.end() && found->second.settled && found->second.stamp == *stamp &&
      found->second.overlays == overlays) {
    found->second.used = ++uses;
    return found->second.listing;
  }
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  auto listing = std::make_shared<FolderListing>();
  listing->entries = read_folder(host_dir);
  listing->by_short_name.reserve(listing->entries.size());
  for (std::size_t i = 0; i < listing->entries.size(); ++i) {
    listing->by_short_name.emplace(listing->entries[i].short_name, i);
  }
  if (!stamp) return listing;
  if (found == cache.end() && cache.size() >= kCachedFolders) {
    cache.erase(std::min_element(cache.begin(), cache.end(),
                                 [](const auto& a, const auto& b) { return a.second.used < b.second.used; }));
  }
  const int64_t last_change = std::max(stamp->modified_ns, stamp->changed_ns);
  cache[host_dir] = CachedListing{*stamp, ns_of(now) - last_change >= kSettledNs, ++uses, overlays, listing};
  return listing;
}

std::string entry_path(const std::string& folder, const FolderEntry& entry) {
  if (!entry.shown.empty()) return entry.shown;
  return folder == "/" ? "/" + entry.host_name : folder + "/" + entry.host_name;
}

std::vector<FolderEntry> list_folder(const std::string& host_dir) {
  return folder_listing(host_dir)->entries;
}

}  // namespace pc
