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

std::optional<std::string> map_region() {
  // Private anonymous pages: zero until written, so a fresh machine costs only what it touches.
  void* p = mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return std::string("cannot make the machine: ") + std::strerror(errno);
  process().machine = static_cast<MachineState*>(p);
  return std::nullopt;
}

int open_output(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

namespace detail {
void no_machine() {
  static const char kMessage[] = "pc: this program needs a machine, and none was made\n";
  (void)!write(2, kMessage, sizeof kMessage - 1);
  std::abort();
}
}  // namespace detail

void zero_machine_memory(void* p, std::size_t length) {
  auto* first = static_cast<uint8_t*>(p);
  auto* base = reinterpret_cast<uint8_t*>(process().machine);
  constexpr std::size_t kPage = 4096;
  const bool in_region = base != nullptr && first >= base && first + length <= base + sizeof(MachineState);
  if (!in_region || length < 2 * kPage) {
    std::memset(first, 0, length);
    return;
  }
  // The whole pages go back to the system and read as zero again; the region is page aligned.
  const std::size_t offset = static_cast<std::size_t>(first - base);
  const std::size_t whole_first = (offset + kPage - 1) / kPage * kPage;
  const std::size_t whole_end = (offset + length) / kPage * kPage;
  std::memset(first, 0, whole_first - offset);
  std::memset(base + whole_end, 0, offset + length - whole_end);
  if (madvise(base + whole_first, whole_end - whole_first, MADV_DONTNEED) != 0) {
    std::memset(base + whole_first, 0, whole_end - whole_first);
  }
}

bool machine_attached() {
  return process().machine != nullptr;
}

std::optional<std::string> create_machine_region(const MachineOptions& options) {
  if (auto error = map_region()) return error;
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

void release_machine() {
  ProcessState& p = process();
  if (p.machine == nullptr) return;
  if (p.machine->host.log_fd >= 0) close(p.machine->host.log_fd);
  if (p.machine->host.printer_fd >= 0) close(p.machine->host.printer_fd);
  p.machine->~MachineState();
  munmap(p.machine, sizeof(MachineState));
  p.machine = nullptr;
}

}  // namespace pc
