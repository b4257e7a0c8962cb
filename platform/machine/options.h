// SPDX-License-Identifier: MIT
// The launcher's options: how a machine is made and watched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class DisplayKind : uint8_t { automatic, sdl, tty, none };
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
  double timeout_seconds = 0;  // machine time; 0 is no limit
  std::string fail_disk;       // rule for injected disk errors
  std::string frames;          // "log", or a folder for a PNG of every new picture; empty: off
};

// Parses options from argv-style words; the first word that is not an option ends them and its
// index is returned in `first_operand`. An error returns the message.
std::optional<std::string> parse_options(const std::vector<std::string>& words, MachineOptions& options,
                                         std::size_t& first_operand);

// Splits PC_OPTIONS-style text into words (white space separated, double quotes group).
std::vector<std::string> split_option_words(std::string_view text);

std::optional<AdapterKind> adapter_from_name(std::string_view name);
std::string_view adapter_name(AdapterKind kind);

// The usage text of the launcher.
std::string_view options_usage();

}  // namespace pc
