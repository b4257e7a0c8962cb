// SPDX-License-Identifier: MIT
// Where this executable lies on the host: its modules (the window) and files sit beside it.
#pragma once

#include <string>

namespace pc {

// The folder of this executable, links followed.
std::string program_folder();

}  // namespace pc
