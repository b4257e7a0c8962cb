// SPDX-License-Identifier: MIT
// The play list: items added from the command line and scripts, played pass by pass.
#pragma once

#include <cstdint>

#include "programs/animplay/records.h"

namespace animplay {

struct GlobalSettings {
  int16_t list_passes = 1;  // negative: without end
  uint16_t default_picture_time = 1;
  uint16_t default_rate = 0;
};

struct FileSettings {
  int16_t loops = 0;
  uint16_t rate = 0;
  uint16_t time = 0;
  uint8_t flags = kCyclingFlag | kBlackFirstFlag;
};

// An item from the program's near heap (null when it is full), and its return.
PlayItem* new_play_item();
void delete_play_item(PlayItem* item);

void make_list_empty();
void append_item(PlayItem* item);
void free_play_items();
bool list_empty();
PlayItem* first_item();
PlayItem* last_item();
// Where Up, Left and the right button lead, and where every other moving key leads.
PlayItem* previous_item(const PlayItem* item);
PlayItem* next_item(const PlayItem* item);

[[noreturn]] void play_the_list();
void play_item(PlayItem& item);

}  // namespace animplay
