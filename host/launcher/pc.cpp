// SPDX-License-Identifier: MIT
// pc: the machine and every program of the issue in one executable. Under a program's name (a
// link, `pixo picture.gif`) it runs that program.
#include "host/launcher/issue_programs.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
  return pc::run_launcher(argc, argv, pc::issue_programs());
}
