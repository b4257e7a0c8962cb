// SPDX-License-Identifier: MIT
#include "programs/gifview/entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/gifview/file_menu.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/slide_show.h"
#include "programs/gifview/view_keys.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr const char* kHelpRows[25] = {
    "              GIF file viewer for VGA/EGA ver 3.6",
    "Defaults:  Current directory for path, GIF for pic file and SLD for slide file.",
    "pixo [.ext] = menu of files in current dir with extension ext.",
    "pixo [path]filename[.ext] [/r]= shows the file; /r quits to DOS in EGA mode.",
    "pixo [path][] = menu of files in drive & directory specified by path.",
    "pixo @[path]filename[.ext] = do a slide show from commands in filename.",
    "    Any key aborts slide show and returns to DOS after current picture.",
    "pixo ?  gives this help screen.",
    "Menu commands:",
    "    Up, down, right, left arrow keys move cursor, ESCape returns to DOS.",
    "    Spacebar marks/ummarks files for viewing.",
    "    Enter views marked files in order marked, or single file if none marked.",
    "    F2 does a slide show of marked files until a key is pressed.",
    "    F3 gives file size, number of original colors, and unique EGA colors.",
    "Commands while viewing: * L before Z, P, R, H, C full size pic, S cancels.",
    "    If <= screen width / 2, 2 gives double size pic, 1 gives normal pic.",
    "    If longer than screen, PgUp/PgDn and up/down arrow keys scroll picture.",
    " *  Z makes a ZSoft (PC Paintbrush) file with ext PCX.",
    "    G or I make a GIF file with extension GIF; I gives interlaced.",
    "    P makes a PC Paint/Pictor (selectable for EGA) file with extension PIC.",
    " *  R makes a RIX (EGA Paint) file with ext SCR (350 line) or SCP (480 line).",
    " *  H makes a Dr Halo pic and pal file with exts PIC & PAL.",
    " *  C makes a Dr Halo cut and pal file with exts CUT & PAL.",
    "    Enter views next marked file, or ends viewing if last file.",
    "                      Press any key to return",
};

void text_mode() {
  set_video_mode(3, 0);
}

void put_line(const char* text) {
  pc::dos_put_string(text);
  pc::dos_put_string("\r\n");
}

void put_blanks_line(int blanks, const char* text = "") {
  char line[128];
  std::strcpy(line, text);
  std::size_t n = std::strlen(line);
  for (int i = 0; i < blanks; ++i) line[n++] = ' ';
  line[n] = 0;
  put_line(line);
}

void on_break(pc::Registers&) {
  text_mode();
  end_program(3);
}

void on_critical_error(pc::Registers&) {
  text_mode();
  put_line("File read/write error-drive may be open or disk unformatted");
  end_program(2);
}

void upper_case(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 32);
  }
}

void take_option(char* argument) {
  PictureState& pic = viewer().pic;
  const char letter = argument[1];
  if (letter == 'E') {
    if (argument[2] == 0) pic.force_ega = 1;
    if (std::strncmp(argument + 1, "EGA", 3) == 0) take_mode_spec(argument + 1, false);
  } else if (letter == 'V') {
    if (std::strncmp(argument + 1, "VGA", 3) == 0) take_mode_spec(argument + 1, false);
  } else if (letter == 'L') {
    take_mode_spec(argument + 1, true);
  } else if (letter == 'N') {
    if (pic.ext_vga_available) pic.no_small_vga = 1;
  } else if (letter == 'R') {
    pic.quit_after_show = 1;
  }
}

void copy_text(char* to, const char* from, std::size_t size) {
  std::strncpy(to, from, size - 1);
  to[size - 1] = 0;
}

// The pattern's part from its first "." on becomes the argument (".PCX" gives "*.PCX").
void take_extension(const char* argument) {
  PictureState& pic = viewer().pic;
  char* dot = std::strchr(pic.file_pattern, '.');
  if (!dot) dot = pic.file_pattern + std::strlen(pic.file_pattern);
  const std::size_t room = sizeof pic.file_pattern - static_cast<std::size_t>(dot - pic.file_pattern);
  copy_text(dot, argument, room);
}

void take_pattern(const char* argument) {
  PictureState& pic = viewer().pic;
  const char* split = nullptr;
  for (const char* p = argument; *p; ++p) {
    if (*p == '\\' || *p == ':') split = p;
  }
  if (!split) {
    copy_text(pic.file_pattern, argument, sizeof pic.file_pattern);
    return;
  }
  copy_text(pic.file_pattern, split + 1, sizeof pic.file_pattern);
  const std::size_t front = static_cast<std::size_t>(split + 1 - argument);
  if (front < sizeof pic.dir_prefix) {
    std::memcpy(pic.dir_prefix, argument, front);
    pic.dir_prefix[front] = 0;
  }
}

int try_directory(const char* argument) {
  PictureState& pic = viewer().pic;
  auto& picture_argument = viewer().picture_argument;
  copy_text(pic.dir_prefix, argument, sizeof pic.dir_prefix - 2);
  const std::size_t n = std::strlen(pic.dir_prefix);
  if (n == 0 || pic.dir_prefix[n - 1] != '\\') std::strcat(pic.dir_prefix, "\\");
  char search[sizeof pic.dir_prefix + 4];
  std::strcpy(search, pic.dir_prefix);
  std::strcat(search, "*.*");
  pc::FindData found;
  if (pc::dos_find_first(search, 0, found) == 0) return kMenu;
  copy_text(picture_argument, argument, sizeof picture_argument);
  return kFile;
}

}  // namespace

void write_outcome(int result) {
  PictureState& pic = viewer().pic;
  if (result >= 0) {
    put_blanks_line(38);
    put_blanks_line(19);
    put_blanks_line(21);
    put_blanks_line(23);
    put_blanks_line(53, "Loading Picture ...");
    put_blanks_line(73);
    put_blanks_line(33);
  } else if (result == kNoMode) {
    put_line(pic.picture_path);
    put_line(" needs a graphics mode this display adapter does not have");
  } else if (result == kNotReadable) {
    put_line(pic.picture_path);
    put_line(" is not a valid GIF file");
  } else if (result == kNoDecodeMemory) {
    put_line("File error");
  } else if (result == kCannotCreate) {
    put_line("Can't open output file, disk may be full");
  } else if (result == kNoMemory) {
    put_line("Not enough memory");
  }
}

const char* argument_path() {
  auto& picture_argument = viewer().picture_argument;
  return picture_argument;
}

void install_handlers() {
  SavedHandlers& h = viewer().handlers;
  h.saved_break = pc::getvect(0x23);
  h.saved_critical = pc::getvect(0x24);
  pc::setvect(0x23, on_break);
  pc::setvect(0x24, on_critical_error);
  h.handlers_installed = true;
}

void end_program(int code) {
  SavedHandlers& h = viewer().handlers;
  if (h.handlers_installed) {
    pc::setvect(0x23, h.saved_break);
    pc::setvect(0x24, h.saved_critical);
    h.handlers_installed = false;
  }
  hide_cursor(false);
  pc::dos_exit(code);
}

int classify_argument(char* argument) {
  PictureState& pic = viewer().pic;
  auto& picture_argument = viewer().picture_argument;
  upper_case(argument);
  if (argument[0] == '?') return kHelp;
  if (std::strpbrk(argument, "*?")) {
    take_pattern(argument);
    return kMenu;
  }
  if (argument[0] == '.') {
    take_extension(argument);
    return kMenu;
  }
  if (argument[0] == '@') {
    copy_text(pic.file_pattern, argument + 1, sizeof pic.file_pattern);
    return kScript;
  }
  if (argument[0] == '/') {
    take_option(argument);
    return kMenu;
  }
  if (std::strchr(argument, '.')) {
    copy_text(picture_argument, argument, sizeof picture_argument);
    return kFile;
  }
  return try_directory(argument);
}

int show_one(const char* path) {
  PictureState& pic = viewer().pic;
  int r = view_picture(path, 0);
  if (is_decode_error(r)) {
    read_key();
    text_mode();
    put_line("Bad code in file");
    put_line("Press Enter to continue");
    read_key();
    return 1;
  }
  if (r >= 0) {
    if (pic.quit_after_show) end_program(r & 0xFF);
    r = view_keys(path, r);
    if (r > 0) r = 0;
  }
  return r;
}

void show_help(bool from_command_line) {
  clear_text_screen();
  for (int row = 0; row < 24; ++row) write_text_direct(static_cast<uint8_t>(row), 0, 6, kHelpRows[row]);
  if (from_command_line) {
    set_cursor(23, 70);
    end_program(0);
  }
  write_text_direct(24, 0, 6, kHelpRows[24]);
}

void show_help_from_command_line() {
  show_help(true);
  end_program(0);
}

namespace {

// What the command line asks for, to the program's end.
[[noreturn]] void view_as_asked(int argc, char** argv) {
  PictureState& pic = viewer().pic;
  auto& picture_argument = viewer().picture_argument;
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

}  // namespace

void run_viewer(int argc, char** argv) {
  const ViewerRunRecord run;
  view_as_asked(argc, argv);
}

}  // namespace gifview
