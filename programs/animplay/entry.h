// SPDX-License-Identifier: MIT
// Program entry: the options, file names with drives and directories, the start directory and
// the single-drive rule.
#pragma once

#include <cstdint>
#include <string>

#include "programs/animplay/records.h"

namespace animplay {

enum OptionCode : int {
  kNoOption = 0,
  kPassesOption = 1,
  kLoopsOption = 2,
  kRateOption = 3,
  kTimeOption = 4,
  kWaitOption = 5,
  kPictureTimeOption = 6,
  kDefaultRateOption = 7,
  kPlainOption = 8,
  kNoFlagsOption = 9,
  kPreloadOption = 10,
};

enum class OptionArgument : uint8_t { none, optional_number, required_number };
enum class OptionScope : uint8_t { list, next_file, previous_file, global };

struct OptionEntry {
  OptionCode code;
  const char* long_name;
  const char* short_name;
  OptionArgument argument;
  OptionScope scope;
  const char* argument_text;
  const char* help;
};

extern const OptionEntry kOptions[10];

// The option a word names (one leading "-" dropped, case ignored), or null.
const OptionEntry* find_option(const char* word);
// A word of decimal digits alone, and its 16-bit value.
bool is_number(const char* word);
uint16_t number_value(const char* word);

// Program entry: makes the run's record, builds the play list from the words and plays it.
[[noreturn]] void program_entry(int argc, char** argv);

// The directory text of the current drive: "c:\path\".
std::string directory_text();
// The drive letter after the single-drive rule.
char single_drive_letter(char letter);
// Makes the drive of a directory text current and changes to its directory. False on failure.
bool change_to_directory_text(const char* text);

// Adds a file word with the per-file settings.
void add_file(const char* word, int16_t loops, uint16_t rate, uint16_t time, uint8_t flags);

// Adds a file word with the per-file settings, which are then reset.
void add_file_with_settings(const char* word);

// Applies an option's effect (for the command line and the scripts).
void apply_option(const OptionEntry& option, bool has_number, uint16_t number, bool in_script);

void write_usage();
void write_opening_lines();

}  // namespace animplay
