// SPDX-License-Identifier: MIT
// A spin lock on a word of the shared machine: it works between the threads and processes that
// map the machine, and is held only for a few loads and stores.
#pragma once

#include <atomic>
#include <cstdint>

namespace pc {

class SpinLock {
 public:
  explicit SpinLock(std::atomic<uint32_t>& word) : word_(word) {
    while (word_.exchange(1, std::memory_order_acquire) != 0) {
    }
  }
  ~SpinLock() { word_.store(0, std::memory_order_release); }
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

 private:
  std::atomic<uint32_t>& word_;
};

}  // namespace pc
