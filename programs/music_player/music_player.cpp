// SPDX-License-Identifier: MIT
// Stand-in for the music player: sgz33 SPEED SOUND /q=PROGRAM MODULE. It checks the
// module when the file is there, plays it while PROGRAM runs through the command interpreter and
// returns when PROGRAM has ended. The music goes through the machine's sound ring to the front
// end (a child program has no host sound of its own); without sound in the machine, or with a
// missing or broken module, it is silent, and the program it was asked to run runs all the same.
#include <xmp.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_api.h"
#include "programs/entries.h"
#include "programs/music_player/module_player.h"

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

// The largest module the player takes. The MOD format's largest (31 samples of 128 KiB and 128
// patterns of 32 channels) is about 5 MiB; a module of the time had to fit a PC's memory besides.
constexpr uint32_t kLargestModule = 8u << 20;

struct ModuleFile {
  std::vector<uint8_t> bytes;  // empty unless the whole module was read
  bool found = false;
  bool too_large = false;
};

// The whole file through DOS, its size looked at first: a larger one than the player takes is
// not read at all (nor more of it than that, should it grow meanwhile).
ModuleFile read_module(std::string_view name) {
  ModuleFile file;
  uint16_t handle = 0;
  if (pc::dos_open(name, pc::kOpenRead, handle) != pc::kDosOk) return file;
  file.found = true;
  uint32_t size = 0, start = 0;
  if (pc::dos_seek(handle, 0, pc::kSeekEnd, size) == pc::kDosOk && size > kLargestModule) {
    file.too_large = true;
  } else if (pc::dos_seek(handle, 0, pc::kSeekSet, start) == pc::kDosOk) {
    uint8_t chunk[16384];
    for (;;) {
      uint16_t done = 0;
      if (pc::dos_read(handle, chunk, sizeof chunk, done) != pc::kDosOk || done == 0) break;
      if (file.bytes.size() + done > kLargestModule) {
        file.too_large = true;
        break;
      }
      file.bytes.insert(file.bytes.end(), chunk, chunk + done);
    }
  }
  pc::dos_close(handle);
  if (file.too_large) file.bytes.clear();
  return file;
}

// What a player finds out before it starts to play, as one line for the screen.
std::string check_module(std::string_view name, const ModuleFile& file) {
  if (file.too_large) {
    return std::string(name) + " is too large for the player (more than " +
           std::to_string(kLargestModule >> 20) + " MB)";
  }
  if (!file.found || file.bytes.empty()) return std::string(name) + " is not on the disk";
  xmp_context context = xmp_create_context();
  std::string report = std::string(name) + " is not a module it knows";
  if (xmp_load_module_from_memory(context, file.bytes.data(), static_cast<long>(file.bytes.size())) == 0) {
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

int sgz33_main(int argc, char** argv) {
  if (argc != 5 || !starts_with_program_option(argv[3])) {
    pc::dos_put_string("usage: sgz33 /a|/b /0|/l1|/l2|/l3|/ls|/lm|/y1|/y2 /q=PROGRAM MODULE\r\n");
    return 1;
  }
  const ModuleFile module = read_module(argv[4]);
  ModulePlayer player;
  const bool playing = !module.bytes.empty() && player.start(module.bytes);
  pc::dos_put_string(std::string("sgz33 stand-in, ") + (playing ? "playing: " : "silent: ") +
                     check_module(argv[4], module) + "\r\n");
  const std::string program = std::string(argv[3]).substr(kProgramOption.size());
  int exit_code = 0;
  if (pc::dos_run_command_line(program, exit_code) != pc::kDosOk) {
    pc::dos_put_string("sgz33: the command interpreter cannot be started\r\n");
    return 1;
  }
  player.stop();
  return 0;
}
