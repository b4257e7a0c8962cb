// SPDX-License-Identifier: MIT
// Waiting and waking: the host's part of the machine's idle waits. On Linux a futex on the word;
// in the page (WebAssembly on the browser's main thread) the machine gives the browser its turn
// until the word is woken or the time is up, so a still screen costs next to nothing there too.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

inline constexpr int64_t kWaitForever = -1;

// How exactly a wait's time must be kept: a program's deadline (a retrace, a delay) on time; a
// wait for a key, which wakes only to count timer ticks, may end a little late. (The page's timers
// are late by a millisecond or so; it keeps short deadlines by spinning at their end.)
enum class WakeTime : uint8_t { on_time, late_is_fine };

// Sleeps while `word` still holds `seen`, at most `timeout_ns` (kWaitForever: no limit). May
// return early; the caller looks again.
void host_wait_on_word(std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns,
                       WakeTime wake = WakeTime::on_time);

// Wakes whoever sleeps on `word` (after the caller changed it).
void host_wake_word(std::atomic<uint32_t>& word);

// Called at the machine's safe points. In the page a program that computes for a while without
// waiting still gives the browser its turn now and then (to draw, to take keys); elsewhere nothing.
void host_take_turn_if_due();

}  // namespace pc
