// SPDX-License-Identifier: MIT
// The command line: options, file names and scripts become the play list, which is then played.
#include "programs/animplay/entry.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/animplay/anim_file.h"
#include "programs/animplay/display.h"
#include "programs/animplay/play_list.h"
#include "programs/animplay/play_timer.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"
#include "programs/animplay/script.h"

namespace animplay {

// Each option's line of the usage fits the 80 columns of the screen: its help text starts at
// column 32, so it stays within 47 characters.
const OptionEntry kOptions[10] = {
    {kPassesOption, "passes", "p", OptionArgument::optional_number, OptionScope::list, "[count]",
     "play the list count times; none: until Esc"},
    {kLoopsOption, "loops", "l", OptionArgument::optional_number, OptionScope::next_file, "[count]",
     "repeat the next animation; none: until a key"},
    {kRateOption, "rate", "r", OptionArgument::required_number, OptionScope::next_file, "fps",
     "frames per second of the next animation"},
    {kTimeOption, "time", "t", OptionArgument::required_number, OptionScope::next_file, "seconds",
     "seconds to show the next file"},
    {kWaitOption, "wait", "w", OptionArgument::none, OptionScope::previous_file, nullptr,
     "wait for a key after the file before it"},
    {kPictureTimeOption, "pictime", "pt", OptionArgument::required_number, OptionScope::global, "seconds",
     "seconds to show pictures without a time"},
    {kDefaultRateOption, "defrate", "dr", OptionArgument::required_number, OptionScope::global, "fps",
     "frames a second of animations without a rate"},
    {kPlainOption, "plain", "n", OptionArgument::none, OptionScope::next_file, nullptr,
     "the next file without colour cycling or black"},
    {kNoFlagsOption, "nocycle", "nc", OptionArgument::none, OptionScope::next_file, nullptr,
     "the same as -plain"},
    {kPreloadOption, "preload", "pre", OptionArgument::none, OptionScope::next_file, nullptr,
     "load all pages that fit before the next plays"},
};

namespace {

constexpr uint16_t kBiosSegment = 0x0040;

const char* const kOpeningLines[] = {
    "Byte Herald animation player: LPF animations, IFF and PCX pictures",
    "Stargazers, 1992",
};
const char* const kClosingLines[] = {
    "usage: animplay [options] file ... [@script] ...",
    "Options before a file name apply to that file; a file of an extension other",
    "than BBM, PCX, LBM or PCC is played as an animation.",
    "Keys: Esc ends, Space pauses, Home starts the file again, Up or Left goes back,",
    "Ctrl+Home goes to the first file, any other key moves on.",
};

bool equal_ignoring_case(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
      return false;
  }
  return *a == *b;
}

// Sets the current drive; false when DOS does not have it.
bool make_drive_current(uint8_t drive) {
  pc::Registers r;
  r.ax = 0x0E00;
  r.dx = drive;
  pc::int86(0x21, r);
  if (drive >= r.al()) return false;
  return pc::dos_get_drive() == drive;
}

[[noreturn]] void command_line_error(const char* message, const char* detail) {
  restore();
  const std::string text = std::string("*** ") + message + " " + detail + "\r\n";
  write_text(pc::kStderr, text.c_str());
  quit_program();
}

void put_lines(const char* const* lines, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    write_text(pc::kStderr, lines[i]);
    write_text(pc::kStderr, "\r\n");
  }
}

}  // namespace

const OptionEntry* find_option(const char* word) {
  if (word[0] == '-') ++word;
  if (word[0] == 0) return nullptr;
  for (const OptionEntry& o : kOptions) {
    if (equal_ignoring_case(word, o.long_name) || (o.short_name && equal_ignoring_case(word, o.short_name))) {
      return &o;
    }
  }
  return nullptr;
}

bool is_number(const char* word) {
  if (*word == 0) return false;
  for (; *word; ++word) {
    if (*word < '0' || *word > '9') return false;
  }
  return true;
}

uint16_t number_value(const char* word) {
  uint16_t v = 0;
  for (; *word; ++word) v = static_cast<uint16_t>(v * 10 + (*word - '0'));
  return v;
}

std::string directory_text() {
  std::string path;
  pc::dos_get_cwd(0, path);
  std::string text;
  text += static_cast<char>('a' + pc::dos_get_drive());
  text += ":\\";
  text += path;
  if (text.back() != '\\') text += '\\';
  return text;
}

char single_drive_letter(char letter) {
  const uint8_t equipment = pc::peekb(kBiosSegment, 0x10);
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  if ((equipment & 0x01) != 0 && (equipment & 0xC0) == 0 && (lower == 'a' || lower == 'b')) {
    const char acting = pc::peekb(0x0050, 0x0004) == 1 ? 'b' : 'a';
    if (acting != lower) return acting;
  }
  return lower;
}

bool change_to_directory_text(const char* text) {
  if (std::strlen(text) < 2 || text[1] != ':') return false;
  const uint8_t drive = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(text[0])) - 'a');
  if (!make_drive_current(drive)) return false;
  std::string rest(text + 2);
  if (!rest.empty()) rest.pop_back();  // the ending backslash
  if (rest.empty()) rest = "\\";
  const bool ok = pc::dos_chdir(rest) == 0;
  take_critical_error();
  return ok;
}

void add_file(const char* word, int16_t loops, uint16_t rate, uint16_t time, uint8_t flags) {
  GlobalSettings& settings = player().settings;
  PlayItem* item = new_play_item();
  if (item == nullptr) plain_message("Out of Memory");
  const std::string remembered = directory_text();
  // Every failure below gives the item back and puts the directory back first.
  const auto fail = [&](const char* message, const char* argument) {
    delete_play_item(item);
    change_to_directory_text(remembered.c_str());
    if (argument != nullptr) message_with_argument(message, argument);
    plain_message(message);
  };

  const char* rest = word;
  if (std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') {
    const uint8_t drive = static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(rest[0])) - 'a');
    if (!make_drive_current(drive)) fail("invalid path: ", word);
    rest += 2;
  }
  const char* last_separator = nullptr;
  for (const char* p = rest; *p; ++p) {
    if (*p == '\\' || *p == '/') last_separator = p;
  }
  if (last_separator != nullptr) {
    std::string directory(rest, static_cast<std::size_t>(last_separator - rest));
    if (directory.empty()) directory = "\\";
    const bool ok = pc::dos_chdir(directory) == 0;
    take_critical_error();
    if (!ok) fail("invalid path: ", word);
  }
  std::string directory = directory_text();
  directory[0] = single_drive_letter(directory[0]);

  const char* file = last_separator != nullptr ? last_separator + 1 : rest;
  const char* dot = std::strchr(file, '.');
  std::string name(file, dot != nullptr ? static_cast<std::size_t>(dot - file) : std::strlen(file));
  if (name.size() > 8) name.resize(8);
  std::string extension = "ANM";
  uint16_t type = kAnmType;
  if (dot != nullptr) {
    extension = std::string(dot + 1).substr(0, 3);
    for (int t = 0; t < kExtensionRows; ++t) {
      if (equal_ignoring_case(extension.c_str(), kExtensionTable[t].extension))
        type = static_cast<uint16_t>(t);
    }
    if (type == kAbmType) fail("Player doesn't support Animbrush format.", nullptr);
  }
  // The directory, the name and the extension must fit the item's text area with their zeros.
  if (directory.size() + name.size() + extension.size() + 3 > sizeof item->text) fail("invalid path: ", word);
  std::memcpy(item->text, directory.c_str(), directory.size() + 1);
  item->name_at = static_cast<uint8_t>(directory.size() + 1);
  std::memcpy(item->text + item->name_at, name.c_str(), name.size() + 1);
  item->extension_at = static_cast<uint8_t>(item->name_at + name.size() + 1);
  std::memcpy(item->text + item->extension_at, extension.c_str(), extension.size() + 1);
  item->type = type;

  change_to_directory_text(remembered.c_str());

  if (item_kind(type) == ItemKind::animation) {
    if (loops == 0) loops = time != 0 ? -1 : 1;
  } else {
    if (time == 0) time = settings.default_picture_time;
    if (loops < 0) time = 0;
  }
  if (rate == 0) rate = settings.default_rate;
  item->loops = loops;
  item->rate = rate;
  item->time = time;
  item->flags = flags;
  append_item(item);
}

void apply_option(const OptionEntry& option, bool has_number, uint16_t number, bool in_script) {
  PlayList& play_list = player().play_list;
  GlobalSettings& settings = player().settings;
  FileSettings& file_settings = player().file_settings;
  switch (option.code) {
    case kPassesOption:
      settings.list_passes = has_number ? static_cast<int16_t>(number) : -1;
      break;
    case kLoopsOption:
      file_settings.loops = has_number ? static_cast<int16_t>(number) : -1;
      break;
    case kRateOption:
      file_settings.rate = number;
      break;
    case kTimeOption:
      file_settings.time = number;
      break;
    case kWaitOption:
      play_list.current->flags |= kWaitAfterFlag;
      break;
    case kPictureTimeOption:
      settings.default_picture_time = in_script && number < 1 ? 1 : number;
      break;
    case kDefaultRateOption:
      settings.default_rate = number;
      break;
    case kPlainOption:
    case kNoFlagsOption:
      file_settings.flags = 0;
      break;
    case kPreloadOption:
      file_settings.flags |= kPreloadFlag;
      break;
    case kNoOption:
      break;
  }
}

void add_file_with_settings(const char* word) {
  FileSettings& file_settings = player().file_settings;
  add_file(word, file_settings.loops, file_settings.rate, file_settings.time, file_settings.flags);
  file_settings = FileSettings{};
}

void write_opening_lines() {
  put_lines(kOpeningLines, sizeof kOpeningLines / sizeof kOpeningLines[0]);
}

void write_usage() {
  write_opening_lines();
  for (const OptionEntry& o : kOptions) {
    char line[160];
    // The argument padded to nine columns puts every tab in the same stop (column 24), the
    // short name padded puts every help text at column 32.
    std::snprintf(line, sizeof line, "   -%s %-9s \t", o.long_name, o.argument_text ? o.argument_text : "");
    write_text(pc::kStderr, line);
    if (o.short_name != nullptr) {
      std::snprintf(line, sizeof line, " (-%s) %*s", o.short_name,
                    static_cast<int>(3 - std::strlen(o.short_name)), "");
      write_text(pc::kStderr, line);
    }
    write_text(pc::kStderr, o.help);
    write_text(pc::kStderr, "\r\n");
  }
  put_lines(kClosingLines, sizeof kClosingLines / sizeof kClosingLines[0]);
}

namespace {

// Builds the play list from the words and plays it.
[[noreturn]] void play_as_asked(int argc, char** argv) {
  std::string& start_directory = player().start_directory;
  PageCache& cache = player().cache;
  reset_mouse();
  make_list_empty();
  save_display_state();
  std::string start = directory_text();
  start[0] = single_drive_letter(start[0]);
  make_drive_current(static_cast<uint8_t>(start[0] - 'a'));
  start_directory = start;

  if (argc <= 1) {
    restore();
    write_usage();
    remove_handlers();
    pc::dos_exit(0);
  }
  install_critical_error_handler();
  check_adapter();
  enter_graphics();
  measure_retrace();
  if (!allocate_page_slots()) plain_message("Out of Memory");
  set_up_bitmaps(cache.slot_segment[0]);

  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (const OptionEntry* option = find_option(word); option != nullptr) {
      const bool next_is_number = i + 1 < argc && is_number(argv[i + 1]);
      if (option->code == kLoopsOption && i + 1 >= argc) {
        command_line_error("A file name must follow", word);
      }
      if (option->argument == OptionArgument::required_number && !next_is_number) {
        command_line_error("A number must follow", word);
      }
      const bool take = option->argument != OptionArgument::none && next_is_number;
      apply_option(*option, take, take ? number_value(argv[i + 1]) : 0, false);
      if (take) ++i;
    } else if (word[0] == '@') {
      read_script(word + 1);
    } else {
      add_file_with_settings(word);
    }
  }
  play_the_list();
}

}  // namespace

void program_entry(int argc, char** argv) {
  const PlayerRunRecord run;
  play_as_asked(argc, argv);
}

}  // namespace animplay
