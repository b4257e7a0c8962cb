// SPDX-License-Identifier: MIT
#include "platform/dos/disk_faults.h"

#include <signal.h>

#include <charconv>
#include <cstring>
#include <string>

#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/idle.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

std::optional<uint32_t> number_of(std::string_view text) {
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Digits alone are a number, however many: a number too large is a bad item, not a file name.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A write the rule holds waits for the machine's end, which ends the program at its safe point.
void hold_until_the_machine_ends(uint32_t count) {
  log_event("disk", "write " + std::to_string(count) + " holds");
  while (!machine().flags.quit_requested.load()) machine_delay(clocks_from_ms(1000));
  safe_point();
}

bool fault_matches(const DiskFault& fault, DiskFaultKind nth, DiskFaultKind named, uint32_t count,
                   std::string_view name) {
  if (fault.kind == nth) return fault.number == count;
  if (fault.kind == named) return name == fault.name;
  return false;
}

}  // namespace

std::optional<std::string> parse_fail_disk_rule(std::string_view rule, DosState& dos) {
  dos.fault_count = 0;
  while (!rule.empty()) {
    const std::size_t comma = rule.find(',');
    const std::string_view item = rule.substr(0, comma);
    rule = comma == std::string_view::npos ? std::string_view() : rule.substr(comma + 1);
    const std::size_t colon = item.find(':');
    const std::string_view kind = item.substr(0, colon);
    const std::string_view value =
        colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
    const std::string bad = "bad --fail-disk item \"" + std::string(item) + "\"";
    if (dos.fault_count >= kMaxDiskFaults) return "too many --fail-disk items";
    DiskFault& fault = dos.faults[dos.fault_count];
    fault = DiskFault{};
    const std::optional<uint32_t> number = number_of(value);
    if (!number && all_digits(value)) return bad + ": the number is too large";
    if (kind == "no-tmpfile") {
      if (colon != std::string_view::npos) return bad;
      fault.kind = DiskFaultKind::no_tmpfile;
    } else if (kind == "full") {
      if (!number) return bad;
      fault.kind = DiskFaultKind::disk_full;
      fault.number = *number;
    } else if (kind == "kill" || kind == "hold" || kind == "stray") {
      if (!number || *number == 0) return bad;
      fault.kind = kind == "kill"   ? DiskFaultKind::kill_nth
                   : kind == "hold" ? DiskFaultKind::hold_nth
                                    : DiskFaultKind::stray_nth;
      fault.number = *number;
    } else if (kind == "read" || kind == "write") {
      const bool read = kind == "read";
      if (number) {
        if (*number == 0) return bad;
        fault.kind = read ? DiskFaultKind::read_nth : DiskFaultKind::write_nth;
        fault.number = *number;
      } else {
        const std::optional<std::string> name = normalize_dos_name(value);
        if (!name || value.find_first_of("\\/:") != std::string_view::npos) return bad;
        fault.kind = read ? DiskFaultKind::read_name : DiskFaultKind::write_name;
        std::memcpy(fault.name, name->data(), name->size());
      }
    } else {
      return bad;
    }
    ++dos.fault_count;
  }
  return std::nullopt;
}

bool disk_fault_on_read(DosState& dos, std::string_view name) {
  const uint32_t count = ++dos.reads_done;
  for (int i = 0; i < dos.fault_count; ++i) {
    if (fault_matches(dos.faults[i], DiskFaultKind::read_nth, DiskFaultKind::read_name, count, name))
      return true;
  }
  return false;
}

bool disk_fault_on_write(DosState& dos, std::string_view name) {
  const uint32_t count = ++dos.writes_done;
  for (int i = 0; i < dos.fault_count; ++i) {
    const DiskFault& fault = dos.faults[i];
    if (fault.number == count) {
      if (fault.kind == DiskFaultKind::kill_nth) raise(SIGKILL);
      if (fault.kind == DiskFaultKind::hold_nth) hold_until_the_machine_ends(count);
      if (fault.kind == DiskFaultKind::stray_nth) stray_access(kMemorySize + 0xFFEF, "memory read");
    }
    if (fault_matches(dos.faults[i], DiskFaultKind::write_nth, DiskFaultKind::write_name, count, name)) {
      return true;
    }
  }
  return false;
}

bool disk_without_tmpfile(const DosState& dos) {
  for (int i = 0; i < dos.fault_count; ++i) {
    if (dos.faults[i].kind == DiskFaultKind::no_tmpfile) return true;
  }
  return false;
}

uint32_t disk_room(const DosState& dos, uint32_t count) {
  for (int i = 0; i < dos.fault_count; ++i) {
    const DiskFault& fault = dos.faults[i];
    if (fault.kind != DiskFaultKind::disk_full) continue;
    const uint64_t left = fault.number > dos.bytes_written ? fault.number - dos.bytes_written : 0;
    if (left < count) count = static_cast<uint32_t>(left);
  }
  return count;
}

void note_bytes_written(DosState& dos, uint32_t count) {
  dos.bytes_written += count;
}

}  // namespace pc
