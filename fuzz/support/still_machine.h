// SPDX-License-Identifier: MIT
// The machine the still-picture fuzz targets read through: made once, headless and in virtual
// time, with drive C: on a fresh temporary folder and a program entered on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "programs/animplay/records.h"

namespace fuzz_support {

// Makes the machine on first use; the off-screen bitmap lies in a DOS block of its own.
animplay::ScreenBitmap& still_machine();
// Writes the bytes as C:\INPUT.PIC and opens it for reading; the DOS handle.
uint16_t open_input(const uint8_t* data, std::size_t size);
void close_input(uint16_t handle);
// The largest free DOS block, in paragraphs: a reader must give back every block it took.
uint16_t free_paragraphs();

}  // namespace fuzz_support
