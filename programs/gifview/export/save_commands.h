// SPDX-License-Identifier: MIT
// What every writer of the shown picture shares: the output name and its rename dialogue, the
// save block and working buffer, and the common ending with its messages.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gifview {

// Result codes of a save.
enum : int16_t {
  kSaved = 0,
  kWriteFailed = -3,
};

// The name buffer the writers extend into the output name.
inline constexpr std::size_t kBaseNameSize = 24;
// The picture's file name without drive, folders and extension.
void take_base_name(const char* path, char* base, std::size_t size);
// Appends `text` to `buffer` of `size` bytes, cut where the buffer ends.
void append_bounded(char* buffer, std::size_t size, const char* text);

struct SaveRequest {
  const char* extension;
  bool need_whole_picture;
  bool no_picture_copy;
  bool gather_16_colour;
  uint16_t working_size;  // 0: the largest block of the near heap
};

// `name` (kBaseNameSize bytes) holds the output name on return. 0, or -5 with nothing held.
int prepare_save(char* name, const SaveRequest& request);
int finish_save(int code, const char* name);
void show_save_error(int code, const char* name);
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

// The save keys of the viewing loop: the writer's result.
int run_save_key(int key, const char* base_name, int full_size);

}  // namespace gifview
