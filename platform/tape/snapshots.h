// SPDX-License-Identifier: MIT
// Snapshots of the display: the text screen (UTF-8), its attributes (hex) and a PNG.
#pragma once

#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

// 25 lines of 80 characters, code page 437 shown as Unicode, code 0 as a space, no trimming.
std::string text_screen(const MachineState& m);
// 25 lines of 80 attributes, two hex digits each, no separators.
std::string attribute_screen(const MachineState& m);

// Write the snapshots to files; false on a write error (a message is printed).
bool write_text_snapshot(const MachineState& m, const std::string& path);
bool write_attr_snapshot(const MachineState& m, const std::string& path);
bool write_png_snapshot(const MachineState& m, const std::string& path);

}  // namespace pc
