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

int64_t host_monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::optional<std::string> map_region(int fd) {
  void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return std::string("cannot map the machine: ") + std::strerror(errno);
  process().machine = static_cast<MachineState*>(p);
  process().machine_fd = fd;
  return std::nullopt;
}

int open_output(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
}

}  // namespace

namespace detail {
void no_machine() {
  static const char kMessage[] = "pc: this program needs a machine, and none was made or inherited\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  std::abort();
}
}  // namespace detail

void zero_machine_memory(void* p, std::size_t length) {
  auto* first = static_cast<uint8_t*>(p);
  auto* base = reinterpret_cast<uint8_t*>(process().machine);
  const int fd = process().machine_fd;
  constexpr std::size_t kPage = 4096;
  const bool in_region =
      fd >= 0 && base != nullptr && first >= base && first + length <= base + sizeof(MachineState);
  if (!in_region || length < 2 * kPage) {
    std::memset(first, 0, length);
    return;
  }
  const std::size_t offset = static_cast<std::size_t>(first - base);
  const std::size_t whole_first = (offset + kPage - 1) / kPage * kPage;
  const std::size_t whole_end = (offset + length) / kPage * kPage;
  std::memset(first, 0, whole_first - offset);
  std::memset(base + whole_end, 0, offset + length - whole_end);
  if (fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(whole_first),
                static_cast<off_t>(whole_end - whole_first)) != 0) {
    std::memset(base + whole_first, 0, whole_end - whole_first);
  }
}

bool machine_attached() {
  return process().machine != nullptr;
}
int machine_fd() {
  return process().machine_fd;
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
  process().owns_machine = true;
  // Default-initialised, not value-initialised: the large arrays have no initialisers and stay as
  // the fresh region has them (zero), so only the pages the machine uses are ever touched.
  MachineState& m = *new (process().machine) MachineState;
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
  const MachineState* m = process().machine;
  if (m->magic != kMachineMagic || m->version != kMachineVersion || m->size != sizeof(MachineState)) {
    static const char kMessage[] = "pc: the inherited machine has another layout (mixed builds?)\n";
    (void)!write(2, kMessage, sizeof kMessage - 1);
    munmap(process().machine, sizeof(MachineState));
    process().machine = nullptr;
    process().machine_fd = -1;
    return false;
  }
  return true;
}

void release_machine() {
  ProcessState& p = process();
  if (p.machine == nullptr) return;
  if (p.owns_machine) {
    if (p.machine->host.log_fd >= 0) close(p.machine->host.log_fd);
    if (p.machine->host.printer_fd >= 0) close(p.machine->host.printer_fd);
  }
  munmap(p.machine, sizeof(MachineState));
  p.machine = nullptr;
  if (p.owns_machine && p.machine_fd >= 0) close(p.machine_fd);
  p.machine_fd = -1;
  p.owns_machine = false;
}

}  // namespace pc
