// SPDX-License-Identifier: MIT
// The DOS memory arena: a chain of memory control blocks (MCBs) in conventional memory, from the
// system area at the bottom to 640 KiB. Each MCB is one paragraph before its block: type 'M' (more
// follow) or 'Z' (last), the owner's PSP segment (0 free, 8 system), the size in paragraphs, and
// an eight-character name. Allocation is first fit; free neighbours are merged.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/dos_state.h"

namespace pc {

// Lays out the system area, the master environment and one free block of `memory_kb` KiB and
// `extra_paragraphs` more (within what 640 KiB leave: 16 KiB to about 636 KiB).
void arena_init(uint8_t* memory, DosState& dos, unsigned memory_kb, unsigned extra_paragraphs = 0);

// 48h: a block of `paragraphs` for `owner`. On error 8, `largest` is the largest free block.
uint16_t arena_allocate(uint8_t* memory, const DosState& dos, uint16_t owner, uint16_t paragraphs,
                        uint16_t& segment, uint16_t& largest);
// 49h: error 9 when `segment` is not the start of a block in use, 7 when the chain is broken.
uint16_t arena_free(uint8_t* memory, const DosState& dos, uint16_t segment);
// 4Ah: on error 8, `largest` is the most this block can have.
uint16_t arena_resize(uint8_t* memory, const DosState& dos, uint16_t segment, uint16_t paragraphs,
                      uint16_t& largest);
uint16_t arena_largest_free(uint8_t* memory, const DosState& dos);

// Frees every block of `owner`.
void arena_free_owned(uint8_t* memory, const DosState& dos, uint16_t owner);
// Frees every block whose owner is neither the system nor a program still running.
void arena_free_orphans(uint8_t* memory, const DosState& dos);

// The MCB fields of a block (by the block's segment).
void arena_set_owner(uint8_t* memory, uint16_t segment, uint16_t owner);
void arena_set_name(uint8_t* memory, uint16_t segment, std::string_view name);
uint16_t arena_block_size(const uint8_t* memory, uint16_t segment);
uint16_t arena_block_owner(const uint8_t* memory, uint16_t segment);

}  // namespace pc
