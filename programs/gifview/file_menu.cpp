// SPDX-License-Identifier: MIT
#include "programs/gifview/file_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos/dos_api.h"
#include "platform/key_codes.h"
#include "platform/pc.h"
#include "programs/gifview/entry.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/screen_services.h"
#include "programs/gifview/slide_show.h"
#include "programs/gifview/view_keys.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"

namespace gifview {

namespace {

constexpr uint16_t kBlockBytes = kMaxEntries * sizeof(MenuEntry);  // 9,000
constexpr uint8_t kPlain = 6, kMarked = 5, kMessage = 4, kModes = 1;
constexpr int kColumns = 80;
// The program's own exit code when the folder cannot be listed.
constexpr int kNoListing = 1;

// How a key leaves the key loop.
enum class Leave { stay, redraw, after_help, escape };

// Copies what fits and cuts the rest.
void copy_cut(char* to, std::size_t size, const char* from) {
  const std::size_t n = std::min(std::strlen(from), size - 1);
  std::memcpy(to, from, n);
  to[n] = 0;
}

uint8_t entry_row(int i) {
  MenuState& menu = viewer().menu;
  return static_cast<uint8_t>((i - menu.first) % kPageRows + 2);
}

uint8_t entry_column(int i) {
  MenuState& menu = viewer().menu;
  return static_cast<uint8_t>((i - menu.first) / kPageRows * 20);
}

void write_entry(int i, uint8_t attribute) {
  MenuState& menu = viewer().menu;
  write_text_direct(entry_row(i), entry_column(i), attribute, menu.entries[i].text);
}

// Swaps the foreground and background of the attribute on the screen: drawing it twice removes it.
void toggle_highlight(int i) {
  const uint8_t a = pc::peekb(0xB800, static_cast<uint16_t>(entry_row(i) * 160 + entry_column(i) * 2 + 1));
  write_entry(i, static_cast<uint8_t>(((a & 0x70) >> 4) | ((a & 7) << 4)));
}

void blank_message() {
  MenuState& menu = viewer().menu;
  char blanks[kColumns + 1];
  const int n = std::clamp(menu.message_length, kMessageBlanks, kColumns);
  std::memset(blanks, ' ', n);
  blanks[n] = 0;
  write_text_direct(kMessageRow, 0, kMessage, blanks);
  menu.message_length = 0;
}

// A message stays on its row: it is cut at the row's end, and the one before is blanked first.
void write_message(const char* text) {
  MenuState& menu = viewer().menu;
  blank_message();
  char line[kColumns + 1];
  copy_cut(line, sizeof line, text);
  write_text_direct(kMessageRow, 0, kMessage, line);
  menu.message_length = static_cast<int>(std::strlen(line));
}

void entry_path(int i, char* path, std::size_t size) {
  PictureState& pic = viewer().pic;
  MenuState& menu = viewer().menu;
  const char* text = menu.entries[i].text;
  const int name = static_cast<int>(std::strcspn(text, " "));
  std::snprintf(path, size, "%s%.*s", pic.dir_prefix, name, text);
}

void not_valid_message(const char* path, char* message, std::size_t size) {
  std::snprintf(message, size, "%s is not a valid GIF file", path);
}

void put_line(const char* text) {
  pc::dos_put_string(text);
  pc::dos_put_string("\r\n");
}

bool screen_in_text_mode() {
  pc::Registers r;
  r.ax = 0x0F00;
  pc::int86(0x10, r);
  return r.al() == 3;
}

int compare_entries(const void* a, const void* b) {
  return std::strcmp(static_cast<const MenuEntry*>(a)->text, static_cast<const MenuEntry*>(b)->text);
}

void new_page_bounds() {
  MenuState& menu = viewer().menu;
  menu.page_last = std::min(menu.first + kPageEntries - 1, menu.count - 1);
}

void error_screen(int r) {
  read_key();
  set_video_mode(3, 0);
  if (is_decode_error(r)) put_line("Bad code in file");
  put_line(r == kNoDecodeMemory ? "Not enough memory" : "File error");
  put_line("Press Enter to continue");
  read_key();
}

// Enter: the marked files in marking order, or the highlighted one.
Leave view_entries() {
  PictureState& pic = viewer().pic;
  MenuState& menu = viewer().menu;
  auto& pending_message = viewer().menu_texts.pending_message;
  char path[sizeof pic.dir_prefix + sizeof(MenuEntry)];
  int r = 0;
  const int count = menu.mark_count ? menu.mark_count : 1;
  for (int k = 0; k < count; ++k) {
    entry_path(menu.mark_count ? menu.marks[k] : menu.menu_cursor, path, sizeof path);
    pic.double_size = 0;
    r = view_picture(path, kShow);
    if (r < 0) break;
    r = view_keys(path, r);
    if (r == kEscapeResult) break;
  }
  if (r >= 0) return Leave::redraw;
  if (r == kNotReadable || r == kNoDecodeMemory || r == kNoMode) {
    char message[sizeof path + 64];
    if (r == kNotReadable) {
      not_valid_message(path, message, sizeof message);
    } else if (r == kNoMode) {
      std::snprintf(message, sizeof message, "%s needs a mode this adapter lacks", path);
    } else {
      std::snprintf(message, sizeof message, "Not enough memory");
    }
    // After a picture the menu is no longer on the screen: draw it again, then tell.
    if (!screen_in_text_mode()) {
      copy_cut(pending_message, sizeof pending_message, message);
      return Leave::redraw;
    }
    write_message(message);
    return Leave::stay;
  }
  error_screen(r);
  return Leave::redraw;
}

// F2: the marked files over and over, 5 seconds each, until a key.
void marked_slide_show() {
  PictureState& pic = viewer().pic;
  MenuState& menu = viewer().menu;
  pic.slide_show = 1;
  char path[sizeof pic.dir_prefix + sizeof(MenuEntry)];
  bool first = true, stop = false;
  while (!stop) {
    for (int k = 0; k < menu.mark_count && !stop; ++k) {
      const uint32_t started = slide_clock();
      pic.double_size = 0;
      entry_path(menu.marks[k], path, sizeof path);
      const int r =
          first ? view_picture(path, kShow) : show_next_slide(path, kMenuSlideSeconds, started, stop);
      first = false;
      if (r < 0) stop = true;
    }
  }
  pic.slide_show = 0;
}

// F3: the picture's size and colours from its header.
void file_information() {
  PictureState& pic = viewer().pic;
  MenuState& menu = viewer().menu;
  char path[sizeof pic.dir_prefix + sizeof(MenuEntry)];
  entry_path(menu.menu_cursor, path, sizeof path);
  pic.double_size = 0;
  const int r = view_picture(path, kInformation);
  char message[sizeof path + 64];
  if (r < 0) {
    not_valid_message(path, message, sizeof message);
  } else {
    int n = std::snprintf(message, sizeof message, "Pic = %dx%dx%d colors", pic.screen_width,
                          pic.screen_height, pic.color_count);
    if (!pic.vga_present && pic.color_count > 16) {
      std::snprintf(message + n, sizeof message - n, ", %d unique EGA colors", r);
    }
  }
  write_message(message);
}

// Space: the mark changes, then the highlight moves on as Down moves it.
bool mark_entry() {
  MenuState& menu = viewer().menu;
  const bool marked = toggle_mark(menu.menu_cursor);
  write_entry(menu.menu_cursor, marked ? kMarked : kPlain);
  toggle_highlight(menu.menu_cursor);
  if (menu.menu_cursor < menu.count - 1) return move_cursor(MenuMove::down);
  return false;
}

void after_key(bool new_page) {
  MenuState& menu = viewer().menu;
  if (new_page) {
    new_page_bounds();
    clear_text_screen();
    draw_menu(menu.first, menu.page_last, nullptr);
  }
  if (menu.menu_cursor != menu.old_cursor) {
    blank_message();
    if (!new_page) toggle_highlight(menu.old_cursor);
    toggle_highlight(menu.menu_cursor);
    menu.old_cursor = menu.menu_cursor;
  } else if (new_page) {
    toggle_highlight(menu.menu_cursor);  // a fresh page has no highlight of its own
  }
}

Leave menu_keys() {
  MenuState& menu = viewer().menu;
  for (;;) {
    int key = read_key();
    if (key >= 'a' && key <= 'z') key -= 32;
    bool new_page = false;
    if (key >= kExtended) {
      switch (key - kExtended) {
        case pc::kScanUp:
          new_page = move_cursor(MenuMove::up);
          break;
        case pc::kScanDown:
          new_page = move_cursor(MenuMove::down);
          break;
        case pc::kScanLeft:
          new_page = move_cursor(MenuMove::left);
          break;
        case pc::kScanRight:
          new_page = move_cursor(MenuMove::right);
          break;
        case pc::kScanPgUp:
          new_page = move_cursor(MenuMove::page_up);
          break;
        case pc::kScanPgDn:
          new_page = move_cursor(MenuMove::page_down);
          break;
        case pc::kScanF1:
          show_help(false);
          read_key();
          return Leave::after_help;
        case pc::kScanF2:
          if (menu.mark_count == 0) {
            write_message("No files marked for slides");
            break;
          }
          marked_slide_show();
          return Leave::redraw;
        case pc::kScanF3:
          file_information();
          break;
        default:
          break;
      }
    } else if (key == pc::kEsc) {
      return Leave::escape;
    } else if (key == pc::kSpace) {
      new_page = mark_entry();
    } else if (key == pc::kEnter) {
      const Leave leave = view_entries();
      if (leave != Leave::stay) return leave;
    } else {
      new_page = find_by_letter(static_cast<char>(key));
    }
    after_key(new_page);
  }
}

}  // namespace

void format_entry(MenuEntry& entry, const char* name, uint32_t size) {
  // In 64 bits: a size near 4 GB must not wrap round to a small one.
  uint64_t amount = (uint64_t{size} + 500) / 1000;
  char unit = 'K';
  if (amount > 999) {
    amount = std::min<uint64_t>((uint64_t{size} + 500000) / 1000000, 999);
    unit = 'M';
  }
  std::snprintf(entry.text, sizeof entry.text, "%-12.12s %3u%c", name, static_cast<unsigned>(amount), unit);
}

int read_directory(const char* search_path, MenuEntry* entries) {
  pc::FindData found;
  if (const uint16_t error = pc::dos_find_first(search_path, 0, found)) return -error;
  int n = 0;
  do {
    format_entry(entries[n++], found.name, found.size);
  } while (n < kMaxEntries && pc::dos_find_next(found) == 0);
  put_line("");
  return n;
}

void draw_menu(int first, int page_last, const char* title) {
  PictureState& pic = viewer().pic;
  ModeTable& mode_table = viewer().mode_table;
  auto& menu_title = viewer().menu_texts.menu_title;
  if (title) copy_cut(menu_title, sizeof menu_title, title);
  write_text_direct(0, 0, kMessage, pic.vga_present ? "VGA" : "EGA");
  char line[kColumns + 1];
  copy_cut(line, sizeof line, menu_title);
  const int length = static_cast<int>(std::strlen(line));
  int column = std::max(0, 40 - length / 2);
  if (column + length > kColumns) column = kColumns - length;
  write_text_direct(0, static_cast<uint8_t>(column), kPlain, line);
  const int from = pic.vga_present ? 0 : kFirstEgaRow;
  const int to = pic.vga_present ? kFirstEgaRow : kModeRows;
  const int spacing = pic.vga_present ? 14 : 13;
  column = 0;
  for (int row = from; row < to; ++row) {
    if (!pic.mode_available[row]) continue;
    const ModeRow& m = mode_table[row];
    std::snprintf(line, sizeof line, "%dx%dx%d", m.width, m.height, m.colours);
    write_text_direct(1, static_cast<uint8_t>(column), kModes, line);
    column += spacing;
  }
  for (int i = first; i <= page_last; ++i) write_entry(i, is_marked(i) ? kMarked : kPlain);
  write_text_direct(23, 4, kPlain, "SPACE to mark/unmark, ENTER=show, ESC=quit, F1=Help, F2=Slides, F3=Info");
  write_text_direct(24, 3, kPlain,
                    "PgDn/PgUp=next/previous screen, Letter=find next file starting with letter");
}

bool is_marked(int entry) {
  MenuState& menu = viewer().menu;
  return std::find(menu.marks, menu.marks + menu.mark_count, entry) != menu.marks + menu.mark_count;
}

bool toggle_mark(int entry) {
  MenuState& menu = viewer().menu;
  int* end = menu.marks + menu.mark_count;
  int* at = std::find(menu.marks, end, entry);
  if (at != end) {
    std::copy(at + 1, end, at);
    --menu.mark_count;
    return false;
  }
  if (menu.mark_count < kMaxEntries) menu.marks[menu.mark_count++] = entry;
  return true;
}

bool move_cursor(MenuMove move) {
  MenuState& menu = viewer().menu;
  MenuState& m = menu;
  const int n = m.count;
  switch (move) {
    case MenuMove::up:
      if (m.menu_cursor > m.first) {
        --m.menu_cursor;
      } else if (m.first > 0) {
        m.first -= kPageRows;
        --m.menu_cursor;
        return true;
      }
      return false;
    case MenuMove::down:
      if (m.menu_cursor < m.page_last) {
        ++m.menu_cursor;
      } else if (m.page_last < n - 1) {
        m.first += kPageRows;
        ++m.menu_cursor;
        return true;
      }
      return false;
    case MenuMove::left:
      if (m.menu_cursor >= m.first + kPageRows) {
        m.menu_cursor -= kPageRows;
      } else if (m.first > 0) {
        m.first -= kPageRows;
        m.menu_cursor -= kPageRows;
        return true;
      }
      return false;
    case MenuMove::right:
      if (m.menu_cursor <= m.page_last - kPageRows) {
        m.menu_cursor += kPageRows;
      } else if (m.menu_cursor <= n - 21) {
        m.first += kPageRows;
        m.menu_cursor += kPageRows;
        return true;
      }
      return false;
    case MenuMove::page_up:
      if (m.first == 0) return false;
      m.first = std::max(0, m.first - kPageEntries);
      m.menu_cursor = m.first;
      return true;
    case MenuMove::page_down:
      if (m.page_last >= n - 1) return false;
      m.first += kPageEntries;
      m.page_last += kPageEntries;
      if (m.page_last > n - 1) {
        m.page_last = n - 1;
        m.first = std::max(0, (n - 1) / kPageRows * kPageRows - 60);
      }
      m.menu_cursor = m.first;
      return true;
  }
  return false;
}

bool find_by_letter(char key) {
  MenuState& menu = viewer().menu;
  MenuState& m = menu;
  const auto begins = [&](int i) { return i < m.count && m.entries[i].text[0] == key; };
  int start = begins(m.menu_cursor) ? m.menu_cursor + 1 : 0;
  if (!begins(start)) start = 0;
  int found = -1;
  for (int i = start; i < m.count; ++i) {
    if (begins(i)) {
      found = i;
      break;
    }
  }
  if (found < 0) return false;
  m.menu_cursor = found;
  if (found < m.first) {
    m.first = found / kPageRows * kPageRows;
    return true;
  }
  if (found > m.page_last) {
    while (found > m.page_last) {
      m.first += kPageRows;
      m.page_last += kPageRows;
    }
    return true;
  }
  return false;
}

int file_menu(const char* search_path) {
  PictureState& pic = viewer().pic;
  MenuState& menu = viewer().menu;
  auto& menu_title = viewer().menu_texts.menu_title;
  auto& pending_message = viewer().menu_texts.pending_message;
  std::snprintf(menu_title, sizeof menu_title, "%s FILES", search_path);
  menu = MenuState{};
  menu.entry_segment = dos_alloc(kBlockBytes / 16 + 1);
  if (!menu.entry_segment) {
    put_line("Not enough memory");
    end_program(0);
  }
  menu.entries = reinterpret_cast<MenuEntry*>(pc::MK_FP(menu.entry_segment, 0).host(kBlockBytes));
  const int n = read_directory(search_path, menu.entries);
  if (n <= 0) {
    // A folder that does not exist is as invalid a path as a missing file.
    if (n == -pc::kDosFileNotFound || n == -pc::kDosPathNotFound) put_line("Invalid path");
    if (n == -pc::kDosNoMoreFiles) put_line("No files found");
    dos_free(menu.entry_segment);
    end_program(kNoListing);
  }
  uint16_t largest = 0;
  pc::dos_resize(menu.entry_segment, static_cast<uint16_t>((n * sizeof(MenuEntry) + 15) / 16), largest);
  menu.count = n;
  std::qsort(menu.entries, static_cast<std::size_t>(n), sizeof(MenuEntry), compare_entries);
  hide_cursor(true);
  Leave leave = Leave::redraw;
  for (;;) {
    if (leave == Leave::after_help) {
      clear_text_screen();
    } else {
      set_video_mode(3, 0);
    }
    menu.mark_count = 0;
    hide_cursor(true);
    pic.double_size = 0;
    new_page_bounds();
    draw_menu(menu.first, menu.page_last, nullptr);
    toggle_highlight(menu.menu_cursor);
    menu.old_cursor = menu.menu_cursor;
    menu.message_length = 0;
    if (pending_message[0]) {
      write_message(pending_message);
      pending_message[0] = 0;
    }
    leave = menu_keys();
    if (leave == Leave::escape) break;
  }
  dos_free(menu.entry_segment);
  menu.entry_segment = 0;
  menu.entries = nullptr;
  return 0;
}

}  // namespace gifview
