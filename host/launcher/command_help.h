// SPDX-License-Identifier: MIT
// What `pixo --help` and `animplay --help` answer from the shell: the program's usage and its
// manual page. The programs' own help (`pixo ?`, `animplay` alone) is theirs, inside the machine.
#pragma once

#include <optional>
#include <string_view>

namespace pc {

// The usage of the program the launcher was started as (argv[0]'s base name), when it is one of
// the programs that are started by their own name.
std::optional<std::string_view> program_usage(std::string_view argv0);

}  // namespace pc
