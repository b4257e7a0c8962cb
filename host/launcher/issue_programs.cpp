// SPDX-License-Identifier: MIT
#include "host/launcher/issue_programs.h"

#include <array>

#include "programs/entries.h"

namespace pc {
namespace {

// The names the disk's program files give (disk/CMakeLists.txt) and `pc NAME` takes.
constexpr std::array kIssuePrograms = {
    ProgramModule{"boot", boot_main},         ProgramModule{"sgz35", sgz35_main},
    ProgramModule{"sgz34", sgz34_main},       ProgramModule{"sgz39", sgz39_main},
    ProgramModule{"kepek", kepek_main},       ProgramModule{"pixo", pixo_main},
    ProgramModule{"animplay", animplay_main}, ProgramModule{"sgz33", sgz33_main},
    ProgramModule{"demo", demo_main},         ProgramModule{"frontend_picture", frontend_picture_main},
};

}  // namespace

std::span<const ProgramModule> issue_programs() {
  return kIssuePrograms;
}

}  // namespace pc
