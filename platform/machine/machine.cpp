// SPDX-License-Identifier: MIT
#include "platform/machine/machine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "platform/machine/clock.h"
#include "platform/machine/io_bus.h"

namespace pc {
namespace {

int g_fd = -1;
bool g_owner = false;

int64_t host_monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::optional<std::string> map_region(int fd) {
  void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return std::string("cannot map the machine: ") + std::strerror(errno);
  detail::attached_machine = static_cast<MachineState*>(p);
  g_fd = fd;
  return std::nullopt;
}

int open_output(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
}

}  // namespace

namespace detail {
MachineState* attached_machine = nullptr;

void no_machine() {
  static const char kMessage[] = "pc: this program needs a machine, and none was made or inherited\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  std::abort();
}
}  // namespace detail

bool machine_attached() {
  return detail::attached_machine != nullptr;
}
int machine_fd() {
  return g_fd;
}

std::optional<std::string> create_machine_region(const MachineOptions& options) {
  // No MFD_CLOEXEC: children inherit the descriptor through exec.
  int fd = memfd_create("byte-herald-pc", 0);
  if (fd < 0) return std::string("cannot create the machine: ") + std::strerror(errno);
  if (ftruncate(fd, sizeof(MachineState)) != 0) {
    close(fd);
    return std::string("cannot size the machine: ") + std::strerror(errno);
  }
  if (auto error = map_region(fd)) {
    close(fd);
    return error;
  }
  g_owner = true;
  // Default-initialised, not value-initialised: the large arrays have no initialisers and stay as
  // the fresh region has them (zero), so only the pages the machine uses are ever touched.
  MachineState& m = *new (detail::attached_machine) MachineState;
  m.adapter = options.adapter;
  m.display = options.display;
  m.clock.mode = options.clock;
  m.clock.real_base_ns = host_monotonic_ns();
  if (options.timeout_seconds > 0) {
    m.clock.timeout_clock = clocks_from_seconds(options.timeout_seconds).value_or(kLongestClocks);
  }
  if (!options.log_file.empty()) {
    m.host.log_fd = open_output(options.log_file);
    if (m.host.log_fd < 0)
      return "cannot write the event log " + options.log_file + ": " + std::strerror(errno);
  }
  if (options.printer != "none" && !options.printer.empty()) {
    m.host.printer_fd = open_output(options.printer);
    if (m.host.printer_fd < 0) {
      return "cannot write the printer file " + options.printer + ": " + std::strerror(errno);
    }
  }
  if (!options.frames.empty()) {
    m.watch.on = 1;
    if (options.frames != "log") {
      std::snprintf(m.watch.shots_dir, sizeof m.watch.shots_dir, "%s", options.frames.c_str());
    }
  }
  return std::nullopt;
}

bool attach_inherited_machine() {
  const char* text = std::getenv(kMachineFdVariable);
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  long fd = std::strtol(text, &end, 10);
  if (*end != '\0' || fd < 0) return false;
  if (auto error = map_region(static_cast<int>(fd))) return false;
  if (detail::attached_machine->magic != kMachineMagic ||
      detail::attached_machine->version != kMachineVersion ||
      detail::attached_machine->size != sizeof(MachineState)) {
    static const char kMessage[] = "pc: the inherited machine has another layout (mixed builds?)\n";
    (void)!write(2, kMessage, sizeof kMessage - 1);
    munmap(detail::attached_machine, sizeof(MachineState));
    detail::attached_machine = nullptr;
    return false;
  }
  return true;
}

void release_machine() {
  if (detail::attached_machine == nullptr) return;
  if (g_owner) {
    if (detail::attached_machine->host.log_fd >= 0) close(detail::attached_machine->host.log_fd);
    if (detail::attached_machine->host.printer_fd >= 0) close(detail::attached_machine->host.printer_fd);
  }
  munmap(detail::attached_machine, sizeof(MachineState));
  detail::attached_machine = nullptr;
  if (g_owner && g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_owner = false;
}

}  // namespace pc
