// SPDX-License-Identifier: MIT
// The event log: one line an event, "MILLISECONDS KIND DETAILS", in machine time.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

void log_event(std::string_view kind, std::string_view details = {});
// The same with the machine time it happened at, for an event written down later.
void log_event_at(uint64_t clock, std::string_view kind, std::string_view details);

}  // namespace pc
