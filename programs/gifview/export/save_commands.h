// SPDX-License-Identifier: MIT
// What every writer of the shown picture shares: the output name and its rename dialogue, the
// save block and working buffer, and the common ending with its messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "programs/gifview/picture_state.h"

namespace gifview {

// How a save went. The failures the viewer also reports itself have its results' numbers.
enum class SaveResult : int16_t {
  saved = 0,
  write_failed = -3,              // a write or the close failed: the disk is probably full
  cannot_create = kCannotCreate,  // the output file could not be made
  no_memory = kNoMemory,          // no room for the save block or the working buffer
  declined = 1,                   // the user chose not to go on: nothing written, nothing more said
};

// The name buffer the writers extend into the output name.
inline constexpr std::size_t kBaseNameSize = 24;
// The picture's file name without drive, folders and extension.
void take_base_name(const char* path, char* base, std::size_t size);
// Appends `text` to `buffer` of `size` bytes, cut where the buffer ends.
void append_bounded(char* buffer, std::size_t size, const char* text);

// What a writer asks of the save's steps (run_save).
struct SaveRequest {
  const char* extension = nullptr;  // added to the name unless the user types one
  bool need_whole_picture = false;  // no save unless the whole picture fits in memory
  bool no_picture_copy = false;     // the writer reads the screen: the block holds only the band
  bool gather_16_colour = false;    // a planar screen's pixels are gathered into the block first
  uint16_t working_size = 0;        // the working buffer; 0: the largest block of the near heap
  const char* message = nullptr;    // shown a moment once the name is settled (none: nothing)
  // The band goes back under the dialogue and the block is given up before the file is made
  // (a writer of the screen, which needs the block no longer).
  bool screen_only = false;
  bool quiet_when_saved = false;  // no "File saved as" (a file that goes with another)
};

// A writer's own part of a save.
struct SaveWriter {
  // Runs with the save's memory held, before the file is made (optional): anything but `saved`
  // ends the save there.
  std::function<SaveResult()> check;
  // Writes the file's contents to the open file.
  std::function<SaveResult(uint16_t handle)> write;
};

// The steps of every save around a writer's part: the memory and the name (its dialogue), the
// request's message, the writer's check, create, write, close (a failed close fails the save), the
// memory given back, and the ending that says how it went (after a failure, waiting for a key).
// A check that declines ends the save with nothing more said.
SaveResult run_save(char* name, const SaveRequest& request, const SaveWriter& writer);

// `saved` when a write went whole, else `write_failed`.
constexpr SaveResult written(bool ok) {
  return ok ? SaveResult::saved : SaveResult::write_failed;
}

// `name` (kBaseNameSize bytes) holds the output name on return. `saved`, or `no_memory` with
// nothing held.
SaveResult prepare_save(char* name, const SaveRequest& request);
void finish_save(SaveResult result, const char* name);
void show_save_error(SaveResult result, const char* name);
// Lets a message stay readable before it is wiped.
void wait_a_moment();

// The size of the picture on the screen for this save (no wider than the mode); the Dr. Halo
// writers narrow it afterwards.
void use_picture_size();

// Creates the output file; false when it cannot be created. DOS writes it beside the name and
// puts it in the name's place when it is closed whole, so an old file of that name stays until
// then, and stays for good when a write fails.
bool create_output(const char* name, uint16_t& handle);
// Writes all of `count` bytes; false on an error or a short write (a full disk).
bool write_output(uint16_t handle, const void* bytes, uint32_t count);
// Closes the output file; false when it could not take its name.
bool close_output(uint16_t handle);

// The save keys of the viewing loop. The viewer's result: 0 when the save has said how it went,
// kNoMemory when it could not start.
int run_save_key(int key, const char* base_name, bool full_size);

}  // namespace gifview
