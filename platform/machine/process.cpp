// SPDX-License-Identifier: MIT
#include "platform/machine/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

extern char** environ;

namespace pc {
namespace {

// The process id of the parent, handed to each child so it can tell whether it was orphaned
// before it asked for the parent-death signal.
constexpr const char* kParentVariable = "PC_PARENT_PID";

bool is_variable(const char* entry, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

std::vector<int> open_descriptors() {
  std::vector<int> fds;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    const long fd = std::strtol(name.c_str(), &end, 10);
    if (*end == '\0') fds.push_back(static_cast<int>(fd));
  }
  return fds;
}

}  // namespace

int run_child_process(const std::string& host_path, const std::vector<std::string>& argv) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e) {
    if (is_variable(*e, kMachineFdVariable) || is_variable(*e, kParentVariable)) continue;
    env_strings.emplace_back(*e);
  }
  env_strings.push_back(std::string(kMachineFdVariable) + "=" + std::to_string(machine_fd()));
  env_strings.push_back(std::string(kParentVariable) + "=" + std::to_string(getpid()));

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : env_strings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The child gets the console, the machine and its log and printer, and nothing else of ours: an
  // inherited pipe (say, one a library reads until it closes) must not stay open in a child.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const MachineState& m = machine();
  for (int fd : open_descriptors()) {
    if (fd > 2 && fd != machine_fd() && fd != m.host.log_fd && fd != m.host.printer_fd) {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, host_path.c_str(), &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  bool waited = true;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno == EINTR) continue;
    waited = false;
    break;
  }
  // What this process keeps of the shared state is made afresh: the child may have set another
  // mode (and so another video window), and time and input moved on while it ran.
  set_video_window(m.video.window_first, m.video.window_end);
  request_safe_point_check();
  if (waited && WIFEXITED(status)) return WEXITSTATUS(status);
  return 255;  // crashed or killed: the parent goes on as after any program
}

void die_with_parent() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  const char* parent = std::getenv(kParentVariable);
  if (parent != nullptr && std::strtol(parent, nullptr, 10) != getppid()) _exit(255);
}

std::string program_folder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

}  // namespace pc
