// SPDX-License-Identifier: MIT
#include "platform/dos/drafts.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <vector>

namespace pc {
namespace {

constexpr std::string_view kDraftStart = ".~dos";
constexpr std::string_view kDraftEnd = ".tmp";

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process a draft's name names, or 0 when the name is no draft's.
pid_t draft_owner(std::string_view name) {
  if (!name.starts_with(kDraftStart) || !name.ends_with(kDraftEnd)) return 0;
  const std::string_view middle =
      name.substr(kDraftStart.size(), name.size() - kDraftStart.size() - kDraftEnd.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || !all_digits(middle.substr(0, dash)) ||
      !all_digits(middle.substr(dash + 1))) {
    return 0;
  }
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dash, pid);
  return error == std::errc() && pid > 0 ? pid : 0;
}

bool process_gone(pid_t pid) {
  return kill(pid, 0) != 0 && errno == ESRCH;
}

// Nobody holds the draft: its lock can be taken (and goes with the descriptor).
bool nobody_holds(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

}  // namespace

std::string draft_name_in(const std::string& folder, int attempt) {
  return folder + "/" + std::string(kDraftStart) + std::to_string(getpid()) + "-" + std::to_string(attempt) +
         std::string(kDraftEnd);
}

void hold_draft(int fd) {
  (void)flock(fd, LOCK_EX | LOCK_NB);
}

// Both tests: a process of that number may be another's now (its drafts stay until it ends), and
// a lock alone could be missed by a file system that keeps none.
bool remove_if_stale_draft(const std::string& folder, std::string_view name) {
  const pid_t owner = draft_owner(name);
  if (owner == 0 || owner == getpid() || !process_gone(owner)) return false;
  const std::string path = folder + "/" + std::string(name);
  return nobody_holds(path) && unlink(path.c_str()) == 0;
}

void remove_stale_drafts(const std::string& folder) {
  std::vector<std::string> drafts;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (draft_owner(entry->d_name) != 0) drafts.emplace_back(entry->d_name);
    }
    closedir(dir);
  }
  for (const std::string& name : drafts) remove_if_stale_draft(folder, name);
}

}  // namespace pc
