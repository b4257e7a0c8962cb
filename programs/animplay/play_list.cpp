// SPDX-License-Identifier: MIT
#include "programs/animplay/play_list.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform/dos/dos_api.h"
#include "programs/animplay/display.h"
#include "programs/animplay/entry.h"
#include "programs/animplay/playback.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/reports.h"
#include "programs/animplay/still_item.h"

namespace animplay {

// The near heap gives blocks on 4-byte boundaries; an item holds pointers, so it goes on the next
// boundary of its own alignment, with the block's start kept just before it.
PlayItem* new_play_item() {
  void* block = pc::near_malloc(sizeof(PlayItem) + sizeof(void*) + alignof(PlayItem));
  if (block == nullptr) return nullptr;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + sizeof(void*) + alignof(PlayItem) - 1) &
                       ~static_cast<uintptr_t>(alignof(PlayItem) - 1);
  std::memcpy(reinterpret_cast<void*>(at - sizeof(void*)), &block, sizeof block);
  return new (reinterpret_cast<void*>(at)) PlayItem{};
}

void delete_play_item(PlayItem* item) {
  void* block = nullptr;
  std::memcpy(&block, reinterpret_cast<const char*>(item) - sizeof(void*), sizeof block);
  item->~PlayItem();
  pc::near_free(block);
}

void make_list_empty() {
  PlayList& play_list = player().play_list;
  play_list.head = PlayItem{};
  play_list.head.next = play_list.head.previous = &play_list.head;
  play_list.current = &play_list.head;
}

void append_item(PlayItem* item) {
  PlayList& play_list = player().play_list;
  PlayItem* last = play_list.head.previous;
  item->previous = last;
  item->next = &play_list.head;
  last->next = item;
  play_list.head.previous = item;
  play_list.current = item;
}

void free_play_items() {
  PlayList& play_list = player().play_list;
  if (play_list.head.next == nullptr) return;
  PlayItem* item = play_list.head.next;
  while (item != &play_list.head) {
    PlayItem* next = item->next;
    delete_play_item(item);
    item = next;
  }
  make_list_empty();
}

bool list_empty() {
  PlayList& play_list = player().play_list;
  return play_list.head.next == &play_list.head;
}

PlayItem* first_item() {
  PlayList& play_list = player().play_list;
  return play_list.head.next;
}

PlayItem* last_item() {
  PlayList& play_list = player().play_list;
  return play_list.head.previous;
}

PlayItem* previous_item(const PlayItem* item) {
  PlayList& play_list = player().play_list;
  return item == first_item() || item == &play_list.head ? last_item() : item->previous;
}

PlayItem* next_item(const PlayItem* item) {
  PlayList& play_list = player().play_list;
  return item == last_item() || item == &play_list.head ? first_item() : item->next;
}

void play_item(PlayItem& item) {
  PlayList& play_list = player().play_list;
  KeyState& keys = player().keys;
  play_list.current = &item;
  if (!change_to_directory_text(item.directory())) {
    message_with_argument("Can't connect to directory: ", item.directory());
  }
  if (item_kind(item.type) == ItemKind::still_picture) {
    show_picture_item(item);
  } else {
    play_animation(item);
  }
  if ((item.flags & kWaitAfterFlag) != 0 && !keys.jump) wait_key(true);
}

void play_the_list() {
  PlayList& play_list = player().play_list;
  GlobalSettings& settings = player().settings;
  KeyState& keys = player().keys;
  if (list_empty()) {
    restore();
    write_text(pc::kStderr, "*** No files to play: name animations or pictures on the command line\r\n");
    quit_program();
  }
  if ((play_list.head.flags & kWaitAfterFlag) != 0) {
    wait_key(true);
    if (keys.quit) end_program();
    if (settings.list_passes != 1) last_item()->flags |= kWaitAfterFlag;
  }
  while (settings.list_passes != 0) {
    PlayItem* item = first_item();
    while (item != &play_list.head) {
      play_item(*item);
      if (keys.quit) end_program();
      item = keys.jump ? play_list.current : item->next;
    }
    if (settings.list_passes > 0) --settings.list_passes;
  }
  end_program();
}

}  // namespace animplay
