// SPDX-License-Identifier: MIT
// The one machine of a session: plain data in one region, shared by the machine's thread (the
// programs) and the front end's. Every device keeps its state here, so a child program sees
// exactly what its parent left. The core's own records are declared here; each layer above keeps
// its record in storage of its own in the region, whose type only that layer knows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "platform/machine/options.h"

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;  // the first megabyte

struct ClockState {
  ClockMode mode = ClockMode::real;
  int64_t real_base_ns = 0;              // host monotonic time of clock 0
  std::atomic<uint64_t> virtual_now{0};  // PIT clocks, virtual mode only
  uint64_t timeout_clock = 0;            // 0: no machine-time limit
};

// Things the front end and the running program tell each other across their threads.
struct SharedFlags {
  std::atomic<uint32_t> input_seq{0};       // futex word: bumped on every key or mouse event
  std::atomic<uint32_t> quit_requested{0};  // set: every program ends with quit_code
  std::atomic<int32_t> quit_code{0};
  std::atomic<uint32_t> beep_count{0};  // beeps so far, for the front ends to sound
  // A front end asleep until the picture or the beeps move past what it has seen (see host.h):
  // the program wakes it through the futex word frame_wake when it passes a safe point or waits.
  std::atomic<uint32_t> frame_wake{0};
  std::atomic<uint32_t> frame_waiting{0};
  std::atomic<uint32_t> frame_seen_generation{0};
  std::atomic<uint32_t> frame_seen_beeps{0};
  // The picture's change counter: moved by every write that can change what is shown (the
  // adapter's registers, the DAC, video memory, text and CGA memory). Front ends redraw when it
  // moves.
  std::atomic<uint32_t> picture_generation{0};
  uint8_t console_to_stdout = 1;  // the programs' console text is copied to standard output
};

struct HostLinks {
  int log_fd = -1;      // event log, O_APPEND
  int printer_fd = -1;  // LPT1 output file, or -1 to drop
};

// Idle tracking for the key tape and for sleeping (see machine/idle.h).
struct IdleState {
  uint64_t activity = 0;          // bumped by every machine call other than an empty key poll
  uint64_t activity_at_poll = 0;  // activity seen at the last empty key poll
  uint64_t idle_since = 0;        // clock of the first of a run of empty key polls
  uint8_t idle_run = 0;           // a run of empty key polls is under way
  uint64_t stuck_since = 0;       // since when neither a key poll found a key nor the picture changed
  uint32_t picture_at_idle = 0;   // video generation when the program was last seen making progress
  uint64_t time_reads = 0;        // reads of the time of day so far
  uint64_t reads_at_idle = 0;     // time_reads when the run of empty key polls began
};

// The frame watch (--frames): at every vertical retrace whose picture differs from the one before,
// a "frame" event (and a PNG when a folder is given), so tests see what the display showed when.
struct FrameWatchState {
  uint8_t on = 0;
  uint8_t seen = 0;          // a picture has been logged
  char shots_dir[240] = {};  // empty: events only
  uint64_t next_clock = 0;   // the next retrace to look at
  uint32_t generation = 0;   // picture generation at the last look
  uint64_t pixels = 0;       // hashes of what was shown last
  uint32_t dac = 0;
  uint32_t count = 0;  // pictures logged
};

// A layer's part of the region: bytes whose type only that layer knows. The layer makes its record
// there at power-on (`make_layer_state`) and reaches it through its own accessor; its header
// checks that the record fits.
template <std::size_t Bytes>
struct alignas(64) LayerStorage {
  uint8_t bytes[Bytes];  // no initialiser: see MachineState
};

template <class State, std::size_t Bytes>
State& layer_state(LayerStorage<Bytes>& storage) {
  static_assert(sizeof(State) <= Bytes && alignof(State) <= 64, "the layer's record outgrew its storage");
  return *std::launder(reinterpret_cast<State*>(storage.bytes));
}
template <class State, std::size_t Bytes>
const State& layer_state(const LayerStorage<Bytes>& storage) {
  static_assert(sizeof(State) <= Bytes && alignof(State) <= 64, "the layer's record outgrew its storage");
  return *std::launder(reinterpret_cast<const State*>(storage.bytes));
}
// Default-initialised, as the region's own record: the large arrays stay as the fresh pages have
// them (zero).
template <class State, std::size_t Bytes>
State& make_layer_state(LayerStorage<Bytes>& storage) {
  static_assert(sizeof(State) <= Bytes && alignof(State) <= 64, "the layer's record outgrew its storage");
  return *new (storage.bytes) State;
}

// Made in fresh anonymous pages, which are all zero: the large arrays (memory, video memory, the
// sound ring, the key tape) have no initialisers, so making a machine touches only the pages it
// uses.
struct MachineState {
  AdapterKind adapter = AdapterKind::svga;
  DisplayKind display = DisplayKind::none;
  ClockState clock;
  SharedFlags flags;
  HostLinks host;
  IdleState idle;
  FrameWatchState watch;

  alignas(16) uint8_t memory[kMemorySize];
  // The layers' records (platform/<layer>/<layer>_state.h), each made by its layer's power-on.
  LayerStorage<0x110000> video;
  LayerStorage<0x20000> devices;
  LayerStorage<0x10000> dos;
  LayerStorage<0x600000> tape;
  LayerStorage<0x1000> recorder;
};

// One program runs at a time and only it writes the counter (the front end only reads it), so a
// relaxed load and store is enough: the cost of a plain increment, atomic for the reader.
inline void note_picture_change(MachineState& m) {
  std::atomic<uint32_t>& g = m.flags.picture_generation;
  g.store(g.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace pc
