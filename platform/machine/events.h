// SPDX-License-Identifier: MIT
// The event log: one line an event, "MILLISECONDS KIND DETAILS", in machine time.
#pragma once

#include <string_view>

namespace pc {

void log_event(std::string_view kind, std::string_view details = {});

}  // namespace pc
