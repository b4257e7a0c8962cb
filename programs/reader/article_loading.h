// SPDX-License-Identifier: MIT
// Loading an article file into the line table.
#pragma once

#include <string_view>

namespace reader {

// Arms the loading failure handler (it stays armed until printing arms its own), reads the whole
// file into the line table from entry 0 and returns the number of entries it filled. A missing
// file or one that needs more than 689 entries ends the reader with its message.
int load_article(std::string_view file_name);

}  // namespace reader
