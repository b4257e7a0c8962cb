// SPDX-License-Identifier: MIT
// Waiting and waking: the host's part of the machine's idle waits. On Linux a futex on the word;
// in the page (WebAssembly on the browser's main thread) the machine gives the browser its turn
// until the word is woken or the time is up, so a still screen costs next to nothing there too.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

inline constexpr int64_t kWaitForever = -1;

// Sleeps while `word` still holds `seen`, at most `timeout_ns` (kWaitForever: no limit). May
// return early; the caller looks again.
void host_wait_on_word(std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns);

// Wakes whoever sleeps on `word` (after the caller changed it).
void host_wake_word(std::atomic<uint32_t>& word);

// Called at the machine's safe points. In the page a program that computes for a while without
// waiting still gives the browser its turn now and then (to draw, to take keys); elsewhere nothing.
void host_take_turn_if_due();

}  // namespace pc
