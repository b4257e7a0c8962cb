// SPDX-License-Identifier: MIT
// The environment of the running program, as COMMAND.COM's SET changes it.
#pragma once

#include <string_view>

namespace pc {

// Sets NAME=value in the current program's environment block (the master environment when no
// program runs), an empty value removing it. Children get a copy. False when the block is full.
bool dos_set_environment(std::string_view name, std::string_view value);

}  // namespace pc
