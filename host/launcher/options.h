// SPDX-License-Identifier: MIT
// The launcher's options: parsed from its command line (and, for a program started by itself,
// from PC_OPTIONS).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/options.h"

namespace pc {

// Parses options from argv-style words; the first word that is not an option ends them and its
// index is returned in `first_operand`. An error returns the message.
std::optional<std::string> parse_options(const std::vector<std::string>& words, MachineOptions& options,
                                         std::size_t& first_operand);

std::optional<AdapterKind> adapter_from_name(std::string_view name);
std::string_view adapter_name(AdapterKind kind);

// The usage text of the launcher.
std::string_view options_usage();

}  // namespace pc
