// SPDX-License-Identifier: MIT
#include "host/launcher/command_help.h"

#include <array>
#include <utility>

namespace pc {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kUsages = {{
    {"pixo",
     "usage: pixo [PICTURE | PATTERN | .EXT | FOLDER | @SCRIPT | ?] [/E] [/EGA...] [/VGA...] [/LMODE] [/N] "
     "[/R]\n"
     "  The GIF viewer of Byte Herald 05, on a machine of its own made with the options of pc in\n"
     "  PC_OPTIONS. With no argument, the file menu of the GIF files here; pixo ? shows its help\n"
     "  screen.\n"
     "  The manual page: man pixo (pixo(1)); the machine's options in pc(1).\n"},
    {"animplay",
     "usage: animplay [OPTIONS] FILE... [@SCRIPT]...\n"
     "  The animation player of Byte Herald 05: LPF animations, IFF and PCX pictures, on a machine\n"
     "  of its own made with the options of pc in PC_OPTIONS. With no argument it lists its options.\n"
     "  The manual page: man animplay (animplay(1)); the machine's options in pc(1).\n"},
}};

}  // namespace

std::optional<std::string_view> program_usage(std::string_view argv0) {
  const std::size_t slash = argv0.rfind('/');
  const std::string_view name = argv0.substr(slash == std::string_view::npos ? 0 : slash + 1);
  for (const auto& [program, usage] : kUsages) {
    if (program == name) return usage;
  }
  return std::nullopt;
}

}  // namespace pc
