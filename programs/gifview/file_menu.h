// SPDX-License-Identifier: MIT
// The file menu: the files of a pattern in four columns of twenty, marked, viewed one after
// another or as a slide show, with a file's picture size and colours on request.
#pragma once

#include <cstdint>

#include "programs/gifview/picture_state.h"

namespace gifview {

inline constexpr int kMaxEntries = 500;
inline constexpr int kPageRows = 20;
inline constexpr int kPageEntries = 80;
inline constexpr uint8_t kMessageRow = 22;
inline constexpr int kMessageBlanks = 49;
inline constexpr uint16_t kMenuSlideSeconds = 5;

// "NAME.EXT     123K": the name padded to 12, a blank, the size in 1000s of bytes, "K".
struct MenuEntry {
  char text[18];
};

// The menu's entries and marks, and the page on the screen.
struct MenuState {
  MenuEntry* entries = nullptr;  // in a DOS block, sorted
  uint16_t entry_segment = 0;
  int count = 0;
  int marks[kMaxEntries] = {};  // entry indices in marking order
  int mark_count = 0;
  int first = 0;      // the page's first entry
  int page_last = 0;  // min(first + 79, count - 1)
  int menu_cursor = 0, old_cursor = 0;
  int message_length = 0;  // of the text last written at the message row
};

// The menu's texts: its title line and a message kept for the menu's next drawing.
struct MenuTexts {
  char menu_title[sizeof(PictureState::dir_prefix) + sizeof(PictureState::file_pattern) + 8] = {};
  char pending_message[80 + 1] = {};
};

// The entry text of a file; sizes from 999,500 bytes on are given in millions ("M") so the text
// keeps to its 18 bytes.
void format_entry(MenuEntry& entry, const char* name, uint32_t size);

// The files matching `search_path` (normal files only), at most 500: the count, or minus the
// operating system's error code of the first search.
int read_directory(const char* search_path, MenuEntry* entries);

// Row 0 (adapter and title), row 1 (the modes), the entries first..page_last and the key lines.
void draw_menu(int first, int page_last, const char* title);

// Runs the menu of `search_path` until Escape; returns 0. A path that cannot be listed ends the
// program with its message.
int file_menu(const char* search_path);

// The page arithmetic of the menu keys, on `menu` (no drawing). True when a new page is needed.
enum class MenuMove { up, down, left, right, page_up, page_down };
bool move_cursor(MenuMove move);
// Find by first letter: true when the cursor moved to a new page.
bool find_by_letter(char key);
bool is_marked(int entry);
// Marks or unmarks the entry (the list keeps the marking order); true when it is marked now.
bool toggle_mark(int entry);

}  // namespace gifview
