// SPDX-License-Identifier: MIT
// Stand-in for the music player: sgz33 SPEED SOUND /q=PROGRAM MODULE. It checks the
// module when the file is there, runs PROGRAM through the command interpreter and returns when it
// has ended. It is silent: no sound output reaches the host from a child program, and a missing
// or broken module never stops the program it was asked to run.
#include <xmp.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_api.h"

namespace {

constexpr std::string_view kProgramOption = "/q=";

bool starts_with_program_option(std::string_view word) {
  if (word.size() < kProgramOption.size()) return false;
  for (std::size_t i = 0; i < kProgramOption.size(); ++i) {
    const char c = word[i] == 'Q' ? 'q' : word[i];
    if (c != kProgramOption[i]) return false;
  }
  return true;
}

// The whole file through DOS; empty when it cannot be read.
std::vector<uint8_t> read_module(std::string_view name) {
  std::vector<uint8_t> bytes;
  uint16_t handle = 0;
  if (pc::dos_open(name, pc::kOpenRead, handle) != pc::kDosOk) return bytes;
  uint8_t chunk[16384];
  for (;;) {
    uint16_t done = 0;
    if (pc::dos_read(handle, chunk, sizeof chunk, done) != pc::kDosOk || done == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + done);
  }
  pc::dos_close(handle);
  return bytes;
}

// What a player finds out before it starts to play, as one line for the screen.
std::string check_module(std::string_view name) {
  const std::vector<uint8_t> bytes = read_module(name);
  if (bytes.empty()) return std::string(name) + " is not on the disk";
  xmp_context context = xmp_create_context();
  std::string report = std::string(name) + " is not a module it knows";
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    report =
        std::string(name) + ": \"" + info.mod->name + "\", " + std::to_string(info.mod->chn) + " channels";
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return report;
}

}  // namespace

int dos_main(int argc, char** argv) {
  if (argc != 5 || !starts_with_program_option(argv[3])) {
    pc::dos_put_string("usage: sgz33 /a|/b /0|/l1|/l2|/l3|/ls|/lm|/y1|/y2 /q=PROGRAM MODULE\r\n");
    return 1;
  }
  pc::dos_put_string("sgz33 stand-in, silent: " + check_module(argv[4]) + "\r\n");
  const std::string program = std::string(argv[3]).substr(kProgramOption.size());
  const std::string interpreter = pc::dos_getenv("COMSPEC").value_or("\\COMMAND.COM");
  int exit_code = 0;
  if (pc::dos_exec(interpreter, "/C " + program, exit_code) != pc::kDosOk) {
    pc::dos_put_string("sgz33: the command interpreter cannot be started\r\n");
    return 1;
  }
  return 0;
}
