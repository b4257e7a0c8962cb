// SPDX-License-Identifier: MIT
// The viewer on a machine in the fuzzer's own process: an SVGA card (so every row of the mode
// table is there), drive C: on a folder of the target's, each input one start of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz_support {

// Runs `body` as one start of the viewer: the program entered, its state fresh and the adapter
// found, as pixo starts. The program's end inside it is taken; a run that ended the machine (a key
// waited for that no tape can give) gets a new machine for the next input.
void run_viewer(const std::function<void()>& body);

// A file of drive C:'s folder, made or replaced.
void write_drive_file(const std::string& name, const uint8_t* data, std::size_t size);
// Every file of the folder but those named `keep` is removed.
void clear_drive(std::initializer_list<const char*> keep);

// Keys for the program to read, and dropping those it left.
void type_keys(const char* keys);
void drop_keys();

}  // namespace fuzz_support
