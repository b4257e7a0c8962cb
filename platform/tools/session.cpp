// SPDX-License-Identifier: MIT
#include "platform/tools/session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/frontend/frontend.h"
#include "platform/machine/machine.h"
#include "platform/record/recorder.h"
#include "platform/tape/snapshots.h"
#include "platform/tape/tape.h"

namespace pc {

std::optional<std::string> start_session(MachineOptions& options) {
  std::string tape_text;
  if (!options.keys_file.empty()) {
    std::ifstream in(options.keys_file, std::ios::binary);
    if (!in) return "cannot read the key tape " + options.keys_file;
    std::ostringstream text;
    text << in.rdbuf();
    tape_text = text.str();
  }
  if (options.display == DisplayKind::automatic) {
    options.display = sdl_display_available() ? DisplayKind::sdl
                      : tty_available()       ? DisplayKind::tty
                                              : DisplayKind::none;
  }
  if (auto error = create_machine(options)) return error;
  MachineState& m = machine();
  m.flags.frontend_is_tty = options.display == DisplayKind::tty && isatty(1) ? 1 : 0;
  std::error_code ec;
  const std::string base = options.keys_file.empty()
                               ? std::filesystem::current_path(ec).string()
                               : std::filesystem::absolute(options.keys_file, ec).parent_path().string();
  const std::string cwd = std::filesystem::current_path(ec).string();
  if (auto error = load_tape(m, tape_text, cwd.empty() ? base : cwd)) {
    release_machine();
    return "key tape " + options.keys_file + ": " + *error;
  }
  connect_machine();
  if (!options.record_file.empty() && !start_recording(options.record_file)) {
    release_machine();
    return "cannot record into " + options.record_file;
  }
  return std::nullopt;
}

int run_session(const MachineOptions& options, const std::function<int()>& program) {
  const int code = run_with_frontend(options.display, program);
  stop_recording();
  const MachineState& m = machine();
  if (!options.text_on_exit.empty()) write_text_snapshot(m, options.text_on_exit);
  if (!options.attr_on_exit.empty()) write_attr_snapshot(m, options.attr_on_exit);
  if (!options.shot_on_exit.empty()) write_png_snapshot(m, options.shot_on_exit);
  const int quit = m.flags.quit_requested.load() ? m.flags.quit_code.load() : -1;
  release_machine();
  return quit >= 0 ? quit : code;
}

}  // namespace pc
