// SPDX-License-Identifier: MIT
#include "tests/person/own_display.h"

#include <cstdlib>

namespace person_test {

std::string on_own_display(const bh_test::ScratchDir& dir, const std::string& screen) {
  const std::string number = dir.file("x.display");
  dir.write("x.sh",
            "rm -f " + number + "\nXvfb -displayfd 3 -screen 0 " + screen + " -nolisten tcp 3>" + number +
                " 2>/dev/null &\nx=$!\n"
                "for i in $(seq 400); do [ -s " +
                number +
                " ] && break; sleep 0.05; done\n"
                "DISPLAY=:$(cat " +
                number + ")\nexport DISPLAY\n\"$@\"\ncode=$?\nkill $x\nwait $x 2>/dev/null\nexit $code\n");
  return "sh " + dir.file("x.sh") + " ";
}

bool have_command(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace person_test
