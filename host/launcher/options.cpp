// SPDX-License-Identifier: MIT
#include "host/launcher/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/clock.h"

namespace pc {
namespace {

constexpr std::array<std::pair<std::string_view, AdapterKind>, 9> kAdapters = {{
    {"svga", AdapterKind::svga},
    {"svga-paradise", AdapterKind::svga_paradise},
    {"vga", AdapterKind::vga},
    {"mcga", AdapterKind::mcga},
    {"ega", AdapterKind::ega},
    {"ega128", AdapterKind::ega128},
    {"ega64", AdapterKind::ega64},
    {"cga", AdapterKind::cga},
    {"hercules", AdapterKind::hercules},
}};

constexpr std::array<std::string_view, 18> kOptionNames = {
    "display", "clock",   "adapter",      "memory",       "drive",        "printer",
    "keys",    "log",     "text-on-exit", "attr-on-exit", "shot-on-exit", "record",
    "frames",  "timeout", "fail-disk",    "after",        "console",      "convert",
};

bool known_option(const std::string& name) {
  return std::find(kOptionNames.begin(), kOptionNames.end(), name) != kOptionNames.end();
}

bool parse_number(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return *end == '\0' && std::isfinite(out) && out >= 0;
}

}  // namespace

std::optional<AdapterKind> adapter_from_name(std::string_view name) {
  for (const auto& [n, kind] : kAdapters) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

std::string_view adapter_name(AdapterKind kind) {
  for (const auto& [n, k] : kAdapters) {
    if (k == kind) return n;
  }
  return "svga";
}

std::string_view options_usage() {
  return "usage: pc [OPTIONS] [PROGRAM [ARGS...]]   (pc --help, pc --version)\n"
         "  PROGRAM: a host path, a name of a built program, or a DOS command of the current drive;\n"
         "           none gives the DOS prompt\n"
         "  --display=auto|sdl|tty|none   front end (auto: sdl with a display, else tty, else none)\n"
         "  --clock=real|virtual          machine clock (virtual: time passes only as the machine says)\n"
         "  --adapter=KIND                svga svga-paradise vga mcga ega ega128 ega64 cga hercules\n"
         "  --memory=KB                   free conventional memory for the first program (default 560)\n"
         "  --drive=L:DIR                 map drive L to a host folder (C: is the current folder)\n"
         "  --printer=FILE|none           LPT1 output (default none: dropped)\n"
         "  --keys=FILE                   key tape\n"
         "  --log=FILE                    event log\n"
         "  --text-on-exit=FILE --attr-on-exit=FILE --shot-on-exit=FILE   snapshots at the end\n"
         "  --record=FILE.gif             record the screen as an animated GIF (in the window also\n"
         "                                Ctrl+Alt+F5, into captures/)\n"
         "  --timeout=SECONDS             machine-time limit (exit code 124)\n"
         "  --fail-disk=RULE[,RULE...]    injected disk errors: read:N, write:N (the N-th of the session),\n"
         "                                read:NAME, write:NAME (every one of that file), full:N (the disk\n"
         "                                fills after N bytes), kill:N (SIGKILL at the N-th write),\n"
         "                                hold:N (the N-th write waits for the machine's end), stray:N\n"
         "                                (a stray access at it), no-tmpfile (no files of no name)\n"
         "  --frames=log|DIR              a frame event at every retrace that shows a new picture (and\n"
         "                                DIR/frame_NNNNN.png of it)\n"
         "  --console=stdout|screen       the programs' console text also to standard output (the default\n"
         "                                headless), or on the screen only (the default in the window and\n"
         "                                the terminal)\n"
         "  --after=exit|prompt           when the program ends: the machine ends (exit, the default), or\n"
         "                                the DOS prompt stays, above it what the program left on the\n"
         "                                screen, until exit or Ctrl+F9\n"
         "  --convert=yes|dither|no       a PNG, JPEG or GIF89a named for the program is shown as a\n"
         "                                GIF87a of at most 256 colours (dither: with error diffusion)\n"
         "  The manual page: man pc (pc(1)); the issue and its programs: byte-herald(1), pixo(1),\n"
         "  animplay(1)\n";
}

namespace {

std::optional<DisplayKind> display_from_name(const std::string& name) {
  if (name == "auto") return DisplayKind::automatic;
  if (name == "sdl") return DisplayKind::sdl;
  if (name == "tty") return DisplayKind::tty;
  if (name == "none") return DisplayKind::none;
  return std::nullopt;
}

// --drive=L:DIR: drive L maps the host folder DIR (an existing folder, each letter once).
std::optional<std::string> add_drive(const std::string& value, MachineOptions& options) {
  if (value.size() < 3 || value[1] != ':' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return "--drive takes L:DIR, not '" + value + "'";
  }
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  const std::string dir = value.substr(2);
  std::error_code ec;
  if (!std::filesystem::exists(dir, ec))
    return "the folder for drive " + std::string(1, letter) + ": does not exist: " + dir;
  if (!std::filesystem::is_directory(dir, ec))
    return "drive " + std::string(1, letter) + ": maps folders only, and " + dir + " is not one";
  for (auto& d : options.drives) {
    if (d.letter == letter) return "drive " + std::string(1, letter) + ": is mapped twice";
  }
  options.drives.push_back({letter, std::filesystem::absolute(dir, ec).lexically_normal().string()});
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_options(const std::vector<std::string>& words, MachineOptions& options,
                                         std::size_t& first_operand) {
  std::size_t i = 0;
  for (; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "--") {
      ++i;
      break;
    }
    // A single dash is no program name either: no DOS or built program starts with one.
    if (w.size() > 1 && w[0] == '-' && w[1] != '-') return "unknown option " + w;
    if (!w.starts_with("--")) break;
    const std::size_t eq = w.find('=');
    const std::string name = w.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    if (!known_option(name)) return "unknown option --" + name;
    if (eq == std::string::npos) return "option --" + name + " needs a value (--" + name + "=...)";
    const std::string value = w.substr(eq + 1);
    double number = 0;
    if (name == "display") {
      const auto display = display_from_name(value);
      if (!display) return "unknown display '" + value + "' (auto, sdl, tty or none)";
      options.display = *display;
    } else if (name == "clock") {
      if (value != "real" && value != "virtual") return "unknown clock '" + value + "' (real or virtual)";
      options.clock = value == "real" ? ClockMode::real : ClockMode::virtual_time;
    } else if (name == "adapter") {
      const auto kind = adapter_from_name(value);
      if (!kind) return "unknown adapter '" + value + "'";
      options.adapter = *kind;
    } else if (name == "memory") {
      if (!parse_number(value, number) || number < 64 || number > 620 || number != std::floor(number)) {
        return "--memory takes whole kilobytes from 64 to 620, not '" + value + "'";
      }
      options.memory_kb = static_cast<unsigned>(number);
    } else if (name == "drive") {
      if (auto error = add_drive(value, options)) return error;
    } else if (name == "printer") {
      options.printer = value;
    } else if (name == "keys") {
      options.keys_file = value;
    } else if (name == "log") {
      options.log_file = value;
    } else if (name == "text-on-exit") {
      options.text_on_exit = value;
    } else if (name == "attr-on-exit") {
      options.attr_on_exit = value;
    } else if (name == "shot-on-exit") {
      options.shot_on_exit = value;
    } else if (name == "record") {
      options.record_file = value;
    } else if (name == "timeout") {
      if (!parse_number(value, number) || number <= 0 || !clocks_from_seconds(number)) {
        return "--timeout takes seconds (more than 0, less than the clock's range), not '" + value + "'";
      }
      options.timeout_seconds = number;
    } else if (name == "console") {
      if (value != "stdout" && value != "screen")
        return "unknown --console '" + value + "' (stdout or screen)";
      options.console_to_stdout = value == "stdout" ? 1 : 0;
    } else if (name == "after") {
      if (value != "exit" && value != "prompt") return "unknown --after '" + value + "' (exit or prompt)";
      options.prompt_after = value == "prompt";
    } else if (name == "convert") {
      if (value != "yes" && value != "dither" && value != "no")
        return "unknown --convert '" + value + "' (yes, dither or no)";
      options.convert_pictures = value == "no" ? 0 : value == "dither" ? 2 : 1;
    } else if (name == "frames") {
      if (value.empty() || value.size() >= 200) return "--frames needs log or a folder";
      options.frames = value;
    } else if (name == "fail-disk") {
      const auto scratch = std::make_unique<DosState>();
      if (auto error = parse_fail_disk_rule(value, *scratch)) return "--fail-disk: " + *error;
      options.fail_disk = value;
    } else {
      return "unknown option --" + name;
    }
  }
  first_operand = i;
  return std::nullopt;
}

}  // namespace pc
