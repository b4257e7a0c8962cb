// SPDX-License-Identifier: MIT
#include "platform/machine/events.h"

#include <unistd.h>

#include <string>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"

namespace pc {

void log_event(std::string_view kind, std::string_view details) {
  if (!machine_attached()) return;
  log_event_at(clock_now(), kind, details);
}

void log_event_at(uint64_t clock, std::string_view kind, std::string_view details) {
  if (!machine_attached()) return;
  const int fd = machine().host.log_fd;
  if (fd < 0) return;
  std::string line = std::to_string(ms_from_clocks(clock));
  line += ' ';
  line += kind;
  if (!details.empty()) {
    line += ' ';
    line += details;
  }
  line += '\n';
  // One write per event: O_APPEND keeps lines of parent and child whole.
  (void)!write(fd, line.data(), line.size());
}

}  // namespace pc
