// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as an LPF file through the player's head checks, page loading,
// Locate record and Apply body, frame after frame as playback shows them (without the timer).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/fuzz_machine.h"
#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/machine/program.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"

namespace {

namespace fs = std::filesystem;

fs::path make_machine() {
  const fs::path root = fuzz_support::scratch_folder("bh-fuzz-lpf");
  fuzz_support::make_machine_on(root.string());
  return root;
}

void play_file() {
  using namespace animplay;
  const PlayerRunRecord run;  // each input is a run of its own
  PlayList& play_list = run->play_list;
  Playback& playback = run->playback;
  PlayTimer& timer = run->timer;
  if (!allocate_page_slots()) return;
  PlayItem item;
  std::snprintf(item.text, sizeof item.text, "c:\\%c%s%c%s", 0, "f", 0, "anm");
  item.name_at = 4;
  item.extension_at = 6;
  item.loops = 2;
  make_list_empty();
  play_list.current = &item;
  playback = Playback{};
  playback.item = &item;
  if (!open_animation(item)) return;
  reset_cache();
  playback.loops_left = item.loops;
  playback.frame = 1;
  playback.frame_page = static_cast<int16_t>(page_of_record(0));
  timer.palette_sent = true;  // no palette waits: the frames are what is looked at
  for (int step = 0; step < 1500 && playback.loops_left != 0; ++step) {
    load_next_page();
    show_next_frame();
    if (playback.unsupported_type || playback.frame_error) break;
  }
  close_animation();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const fs::path root = make_machine();
  std::ofstream(root / "F.ANM", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  char name[] = "C:\\FUZZ.EXE";
  char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  int code = 0;
  try {
    play_file();
  } catch (const pc::ProgramEnded& ended) {
    code = ended.exit_code;
  }
  pc::dos_leave_program(code);
  return 0;
}
