// SPDX-License-Identifier: MIT
// The BIOS data area at segment 0040h: offsets of the fields the devices keep, and plain access.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/machine/machine_state.h"

namespace pc::bios_data {

inline constexpr uint32_t kBase = 0x400;

inline constexpr uint16_t kPrinterPorts = 0x08;  // LPT1..LPT3 base ports
inline constexpr uint16_t kEquipment = 0x10;
inline constexpr uint16_t kMemoryKb = 0x13;
inline constexpr uint16_t kShiftFlags = 0x17;
inline constexpr uint16_t kShiftFlags2 = 0x18;
inline constexpr uint16_t kKeyHead = 0x1A;
inline constexpr uint16_t kKeyTail = 0x1C;
inline constexpr uint16_t kKeyBuffer = 0x1E;  // 16 words up to 3Dh
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kVideoColumns = 0x4A;  // word
inline constexpr uint16_t kTickCount = 0x6C;     // dword
inline constexpr uint16_t kMidnight = 0x70;
inline constexpr uint16_t kBreakFlag = 0x71;  // bit 7 set by Ctrl+Break
inline constexpr uint16_t kPrinterTimeout = 0x78;
inline constexpr uint16_t kKeyBufferStart = 0x80;  // where the buffer lives in segment 0040h
inline constexpr uint16_t kKeyBufferLimit = 0x82;
inline constexpr uint16_t kVideoRowsMinusOne = 0x84;
inline constexpr uint16_t kVideoCharHeight = 0x85;  // word; the low byte is enough
inline constexpr uint16_t kKeyboardFlags3 = 0x96;   // bit 4: enhanced (101-key) keyboard

// One full day of ticks: at this count the tick count wraps and the midnight flag is set.
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

inline uint8_t byte(const MachineState& m, uint16_t offset) {
  return m.memory[kBase + offset];
}
inline void set_byte(MachineState& m, uint16_t offset, uint8_t v) {
  m.memory[kBase + offset] = v;
}

inline uint16_t word(const MachineState& m, uint16_t offset) {
  uint16_t v;
  std::memcpy(&v, &m.memory[kBase + offset], 2);
  return v;
}
inline void set_word(MachineState& m, uint16_t offset, uint16_t v) {
  std::memcpy(&m.memory[kBase + offset], &v, 2);
}

inline uint32_t dword(const MachineState& m, uint16_t offset) {
  uint32_t v;
  std::memcpy(&v, &m.memory[kBase + offset], 4);
  return v;
}
inline void set_dword(MachineState& m, uint16_t offset, uint32_t v) {
  std::memcpy(&m.memory[kBase + offset], &v, 4);
}

// The keyboard buffer's head and tail are shared with the front-end thread (and the front end of
// another process): always through these.
// (std::atomic_ref's operations, through the compiler's atomics: the page's C++ library lacks it.)
class SharedWord {
 public:
  explicit SharedWord(uint16_t& word) : word_(&word) {}
  uint16_t load(std::memory_order order = std::memory_order_seq_cst) const {
    return __atomic_load_n(word_, static_cast<int>(order));
  }
  void store(uint16_t v, std::memory_order order = std::memory_order_seq_cst) const {
    __atomic_store_n(word_, v, static_cast<int>(order));
  }
  bool compare_exchange_strong(uint16_t& expected, uint16_t desired,
                               std::memory_order order = std::memory_order_seq_cst) const {
    const int failure = order == std::memory_order_acq_rel   ? __ATOMIC_ACQUIRE
                        : order == std::memory_order_release ? __ATOMIC_RELAXED
                                                             : static_cast<int>(order);
    return __atomic_compare_exchange_n(word_, &expected, desired, false, static_cast<int>(order), failure);
  }

 private:
  uint16_t* word_;
};

inline SharedWord shared_word(MachineState& m, uint16_t offset) {
  return SharedWord(*reinterpret_cast<uint16_t*>(&m.memory[kBase + offset]));
}

}  // namespace pc::bios_data
