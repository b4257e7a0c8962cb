// SPDX-License-Identifier: MIT
// Printing the loaded article on the first parallel printer.
#pragma once

namespace reader {

// Arms the printing failure handler (it stays armed until the next article is loaded) and sends
// every page. While the printer is switched off, row 23 asks for it and the line is sent again.
void print_article(int line_count, int page_count);

}  // namespace reader
