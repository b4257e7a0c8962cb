// SPDX-License-Identifier: MIT
// How a machine is made and watched (the launcher parses these: host/launcher/options.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// `web`: the page's front end, the only one of the page (and never chosen elsewhere).
enum class DisplayKind : uint8_t { automatic, sdl, tty, none, web };
enum class ClockMode : uint8_t { real, virtual_time };
enum class AdapterKind : uint8_t { svga, svga_paradise, vga, mcga, ega, ega128, ega64, cga, hercules };

struct DriveMapping {
  char letter = 'C';
  std::string host_dir;
};

struct MachineOptions {
  DisplayKind display = DisplayKind::automatic;
  ClockMode clock = ClockMode::real;
  AdapterKind adapter = AdapterKind::svga;
  unsigned memory_kb = 560;          // free conventional memory for the first program
  std::vector<DriveMapping> drives;  // C: defaults to the host's current directory
  std::string printer = "none";      // a host file, or "none" to drop the output
  std::string keys_file;
  std::string log_file;
  std::string text_on_exit, attr_on_exit, shot_on_exit;
  std::string record_file;     // an animated GIF of the screen, from the start
  double timeout_seconds = 0;  // machine time; 0 is no limit
  std::string fail_disk;       // rule for injected disk errors
  std::string frames;          // "log", or a folder for a PNG of every new picture; empty: off
  bool prompt_after = false;   // the DOS prompt once the program has ended
  int console_to_stdout = -1;  // 1 yes, 0 no, -1 only headless
  // Pictures of today named for a program, as GIF87a: 0 no, 1 nearest colours, 2 diffused.
  uint8_t convert_pictures = 1;
};

}  // namespace pc
