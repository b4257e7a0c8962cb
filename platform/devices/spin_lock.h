// SPDX-License-Identifier: MIT
// A spin lock on a word of the shared machine: it works between the threads and processes that
// map the machine, and is held only for a few loads and stores.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace pc {

class SpinLock {
 public:
  explicit SpinLock(std::atomic<uint32_t>& word) : word_(word) {
    // A holder that never lets go can only be a process killed inside its few instructions:
    // after a long while the lock is taken over, so the machine stays usable.
    for (uint32_t tries = 0; word_.exchange(1, std::memory_order_acquire) != 0; ++tries) {
      if (tries == kTakeOver) break;
      if (tries > kSpins) std::this_thread::yield();
    }
  }
  ~SpinLock() { word_.store(0, std::memory_order_release); }
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

 private:
  static constexpr uint32_t kSpins = 1000;
  static constexpr uint32_t kTakeOver = 1000000;
  std::atomic<uint32_t>& word_;
};

}  // namespace pc
