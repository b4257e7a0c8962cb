// SPDX-License-Identifier: MIT
#include "tests/person/own_display.h"

#include <cstdlib>

namespace person_test {

std::string on_own_display(const bh_test::ScratchDir& dir, const std::string& screen) {
  // Xvfb writes its display number to the pipe once it takes connections: reading it waits for
  // exactly that (and ends at once should Xvfb fail, when the pipe closes).
  const std::string pipe = dir.file("x.display");
  dir.write("x.sh",
            "rm -f " + pipe + "\nmkfifo " + pipe + "\nXvfb -displayfd 3 -screen 0 " + screen +
                " -nolisten tcp 3>" + pipe + " 2>/dev/null &\nx=$!\nread n < " + pipe +
                "\nDISPLAY=:$n\nexport DISPLAY\n\"$@\"\ncode=$?\nkill $x\nwait $x 2>/dev/null\nexit $code\n");
  return "sh " + dir.file("x.sh") + " ";
}

bool have_command(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace person_test
