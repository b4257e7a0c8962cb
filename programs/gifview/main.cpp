// SPDX-License-Identifier: MIT
// pixo: the GIF viewer for EGA and VGA.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "programs/entries.h"
#include "programs/gifview/entry.h"
#include "programs/gifview/file_menu.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/slide_show.h"

using namespace gifview;

int pixo_main(int argc, char** argv) {
  install_handlers();
  std::strcpy(pic.file_pattern, "*.GIF");
  std::strcpy(picture_argument, "*.GIF");
  pic.double_size = 0;
  pic.dir_prefix[0] = 0;
  pic.quit_after_show = pic.slide_show = 0;
  pic.locked_mode = LockedMode{};
  pic.no_small_vga = pic.force_ega = 0;
  detect_adapter();

  int action = kMenu;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == 0) continue;
    action = std::max(action, classify_argument(argv[i]));
  }
  startup_check();

  int result = 0;
  switch (action) {
    case kHelp:
      show_help_from_command_line();
    case kFile: {
      char path[sizeof picture_argument + 4];
      std::strcpy(path, picture_argument);
      if (!std::strchr(path, '.')) std::strcat(path, ".GIF");
      pic.double_size = 0;
      result = show_one(path);
      break;
    }
    case kScript:
      pic.slide_show = 1;
      result = script_slide_show(pic.file_pattern);
      break;
    default: {
      char search_path[sizeof pic.dir_prefix + sizeof pic.file_pattern];
      std::snprintf(search_path, sizeof search_path, "%s%s", pic.dir_prefix, pic.file_pattern);
      result = file_menu(search_path);
      break;
    }
  }
  if (pic.quit_after_show) end_program(result & 0xFF);
  set_video_mode(3, 0);
  write_outcome(result);
  end_program(0);
}
