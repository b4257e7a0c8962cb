// SPDX-License-Identifier: MIT
// A front end's wait for the program while its picture is still: a thread asleep on the machine's
// word until the picture or the beeps move (or the program ends), which then wakes the front end's
// event loop (an SDL event, a byte down a pipe). The loop sleeps in its own wait meanwhile.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace pc {

class ChangeWatch {
 public:
  explicit ChangeWatch(std::function<void()> on_change);
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;
  ~ChangeWatch();

  // Watch from what the window has seen (see host::wait_for_change); `on_change` runs once, on
  // the watch's thread, when it moves. A newer request replaces one not yet taken up.
  void arm(uint64_t seen_changes, uint32_t seen_beeps, uint32_t wake_count);

 private:
  void run();

  std::function<void()> on_change_;
  std::mutex mutex_;
  std::condition_variable armed_or_stopped_;
  bool armed_ = false;
  uint64_t seen_changes_ = 0;
  uint32_t seen_beeps_ = 0, wake_count_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace pc
