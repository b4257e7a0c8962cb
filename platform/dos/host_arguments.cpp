// SPDX-License-Identifier: MIT
#include "platform/dos/host_arguments.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <optional>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/events.h"

namespace pc {
namespace {

constexpr uint8_t kFirstFreeDrive = 3;  // D:

std::optional<std::string> real_path(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return std::nullopt;
  return std::string(buffer);
}

bool is_folder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool inside(const std::string& root, const std::string& real) {
  if (root == "/") return true;
  return real == root ||
         (real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/');
}

// The short names from the drive's folder down to `real`, joined with "\".
std::optional<std::string> short_chain(const std::string& root, const std::string& real) {
  std::string chain;
  std::string folder = root;
  std::size_t at = root == "/" ? 1 : root.size() + 1;
  while (at <= real.size() && real != root) {
    const std::size_t end = std::min(real.find('/', at), real.size());
    const std::string host_name = real.substr(at, end - at);
    std::optional<std::string> short_name;
    for (const FolderEntry& e : list_folder(folder)) {
      if (e.host_name == host_name) short_name = e.short_name;
    }
    if (!short_name) return std::nullopt;
    if (!chain.empty()) chain += '\\';
    chain += *short_name;
    folder = folder == "/" ? "/" + host_name : folder + "/" + host_name;
    at = end + 1;
  }
  return chain;
}

// The drive whose folder holds `folder`, mapping a free one to it when none does.
std::optional<uint8_t> drive_for(DosState& dos, const std::string& folder) {
  for (uint8_t d = 0; d < kDriveCount; ++d) {
    if (drive_mapped(dos, d) && inside(dos.drives[d].host_root, folder)) return d;
  }
  for (uint8_t d = kFirstFreeDrive; d < kDriveCount; ++d) {
    if (drive_mapped(dos, d)) continue;
    if (!map_drive(dos, d, folder)) return std::nullopt;
    log_event("drive", std::string(1, static_cast<char>('A' + d)) + ": " + folder);
    return d;
  }
  return std::nullopt;
}

bool has_wildcard(const std::string& text) {
  return text.find_first_of("*?") != std::string::npos;
}

std::optional<std::string> dos_name_of(DosState& dos, const std::string& argument) {
  if (argument.empty() || argument == "/") return std::nullopt;
  const bool slash = argument.find('/') != std::string::npos;
  // A pattern in an existing folder: the folder is named, the pattern goes on as it is.
  std::string named = argument, pattern;
  if (slash && has_wildcard(argument.substr(argument.rfind('/') + 1))) {
    pattern = argument.substr(argument.rfind('/') + 1);
    named = argument.substr(0, argument.rfind('/') + 1);
    if (has_wildcard(named)) return std::nullopt;
  } else if (!slash && is_valid_83(argument)) {
    return std::nullopt;  // DOS finds it by this name already
  }
  const std::optional<std::string> real = real_path(named.empty() ? "/" : named);
  if (!real) return std::nullopt;
  const bool folder_named = is_folder(*real);
  if (!pattern.empty() && !folder_named) return std::nullopt;
  const std::string folder =
      folder_named ? *real : real->substr(0, std::max<std::size_t>(real->rfind('/'), 1));
  const std::optional<uint8_t> drive = drive_for(dos, folder);
  if (!drive) return std::nullopt;
  const std::optional<std::string> chain = short_chain(dos.drives[*drive].host_root, *real);
  if (!chain) return std::nullopt;
  std::string dos_name = std::string(1, static_cast<char>('A' + *drive)) + ":\\" + *chain;
  if (!pattern.empty()) {
    if (!chain->empty()) dos_name += '\\';
    dos_name += pattern;
  } else if (folder_named && !chain->empty() && argument.back() == '/') {
    dos_name += '\\';
  }
  return dos_name;
}

}  // namespace

std::vector<std::string> dos_arguments_from_host(DosState& dos, const std::vector<std::string>& arguments) {
  std::vector<std::string> out;
  for (const std::string& a : arguments) {
    // "@script" names a file as well (the viewer's slide show script): its path is mapped alike.
    if (a.size() > 1 && a[0] == '@') {
      const std::optional<std::string> script = dos_name_of(dos, a.substr(1));
      out.push_back(script ? "@" + *script : a);
    } else {
      out.push_back(dos_name_of(dos, a).value_or(a));
    }
  }
  return out;
}

}  // namespace pc
