// SPDX-License-Identifier: MIT
// The table of the issue's programs: the modules of the one executable, under their names.
#pragma once

#include <span>

#include "platform/machine/program.h"

namespace pc {

std::span<const ProgramModule> issue_programs();

}  // namespace pc
