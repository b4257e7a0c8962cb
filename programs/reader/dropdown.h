// SPDX-License-Identifier: MIT
// A drop-down of article titles hanging from the menu bar.
#pragma once

#include "programs/reader/article_table.h"
#include "programs/reader/reader_states.h"

namespace reader {

// Saves the screen, draws the drop-down with its first title selected and walks it until a key
// hands over: the pager on the loaded article, a neighbour of the ring, or the main menu.
ReaderState open_dropdown(DropdownName name);

}  // namespace reader
