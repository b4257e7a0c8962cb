// SPDX-License-Identifier: MIT
#include "host/launcher/session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/frontend/frontend.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/machine.h"
#include "platform/record/recorder.h"
#include "platform/tape/frame_watch.h"
#include "platform/tape/snapshots.h"
#include "platform/tape/tape.h"

namespace pc {

namespace {

// More text than a tape of the most tokens could need: a longer file (/dev/zero, say) is refused
// once this much has been read.
constexpr std::size_t kLongestTapeFile = 16u << 20;

std::optional<std::string> read_tape_file(const std::string& path, std::string& text) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return "the key tape " + path + " is a folder";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot read the key tape " + path;
  // Read piece by piece, so a tape costs its own size: a pipe has no size to ask for beforehand.
  text.clear();
  char piece[64 * 1024];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kLongestTapeFile) return "key tape " + path + ": the tape is too long";
  }
  return std::nullopt;
}

// A folder a drive maps must fit the machine's record of it, as its real path.
std::optional<std::string> check_drive_folder(char letter, const std::string& folder) {
  std::error_code ec;
  const std::string real = std::filesystem::canonical(folder, ec).string();
  if (ec) return "the folder for drive " + std::string(1, letter) + ": cannot be reached: " + folder;
  if (real.size() >= kHostPathMax) {
    return "the folder for drive " + std::string(1, letter) + ": has a path of " +
           std::to_string(real.size()) + " characters; the machine holds at most " +
           std::to_string(kHostPathMax - 1);
  }
  return std::nullopt;
}

std::optional<std::string> check_drive_folders(const MachineOptions& options) {
  bool c_mapped = false;
  for (const DriveMapping& d : options.drives) {
    if (auto error = check_drive_folder(d.letter, d.host_dir)) return error;
    c_mapped = c_mapped || d.letter == 'C';
  }
  if (c_mapped) return std::nullopt;
  // C: is the folder the launcher starts in.
  std::error_code ec;
  const std::string here = std::filesystem::current_path(ec).string();
  if (ec) return "the current folder (drive C:) cannot be reached: " + ec.message();
  return check_drive_folder('C', here);
}

}  // namespace

std::optional<std::string> start_session(MachineOptions& options) {
  if (auto error = check_drive_folders(options)) return error;
  std::string tape_text;
  if (!options.keys_file.empty()) {
    if (auto error = read_tape_file(options.keys_file, tape_text)) return error;
  }
  if (options.display == DisplayKind::automatic) options.display = automatic_display();
  // A window asked for that cannot open: say why at once rather than run unseen.
  if (options.display == DisplayKind::sdl) {
    if (auto why = sdl_display_problem()) return "cannot open a window: " + *why;
  }
  // Without a terminal nothing could show the machine or type into it: say so at once rather than
  // wait unseen.
  if (options.display == DisplayKind::tty && !tty_available()) {
    return std::string(
        "no display and no terminal to show the machine on: use --display=none to run without one");
  }
  if (auto error = create_machine(options)) return error;
  MachineState& m = machine();
  // The programs' console text goes to standard output headless, for scripts; with a front end it
  // is on the screen already (and a pipe to a terminal would write it over the drawing), so only
  // when asked.
  const bool shown = options.display == DisplayKind::tty || options.display == DisplayKind::sdl;
  m.flags.console_to_stdout =
      options.console_to_stdout == 1 || (options.console_to_stdout < 0 && !shown) ? 1 : 0;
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
  if (!options.record_file.empty()) {
    if (auto error = start_recording(options.record_file)) {
      release_machine();
      return error;
    }
  }
  return std::nullopt;
}

int run_session(const MachineOptions& options, const std::function<int()>& program) {
  const int code = run_with_frontend(options.display, program);
  close_machine();
  const MachineState& m = machine();
  if (!options.text_on_exit.empty()) write_text_snapshot(m, options.text_on_exit);
  if (!options.attr_on_exit.empty()) write_attr_snapshot(m, options.attr_on_exit);
  if (!options.shot_on_exit.empty()) write_png_snapshot(m, options.shot_on_exit);
  const int quit = m.flags.quit_requested.load() ? m.flags.quit_code.load() : -1;
  release_machine();
  return quit >= 0 ? quit : code;
}

}  // namespace pc
