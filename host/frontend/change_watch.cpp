// SPDX-License-Identifier: MIT
#include "host/frontend/change_watch.h"

#include <utility>

#include "platform/host.h"

namespace pc {
namespace {

// The watch waits for as long as it takes: stopping wakes it (wake_frame_waiters).
constexpr int kNoTimeout = -1;

}  // namespace

// `thread_` is declared last in the class, so the mutex, condition and flags exist before run()
// starts using them.
ChangeWatch::ChangeWatch(std::function<void()> on_change)
    : on_change_(std::move(on_change)), thread_([this] { run(); }) {}

ChangeWatch::~ChangeWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex so that run() cannot check its condition, miss the stop and then sleep
    // through the notify.
    stop_.store(true);
  }
  armed_or_stopped_.notify_all();
  // Reaches the thread when it sleeps in host::wait_for_change rather than on the condition
  // variable.
  host::wake_frame_waiters();
  thread_.join();
}

void ChangeWatch::arm(uint64_t seen_changes, uint32_t seen_beeps, uint32_t wake_count) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    armed_ = true;
    seen_changes_ = seen_changes;
    seen_beeps_ = seen_beeps;
    wake_count_ = wake_count;
  }
  armed_or_stopped_.notify_one();
}

void ChangeWatch::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    armed_or_stopped_.wait(lock, [this] { return armed_ || stop_.load(); });
    if (stop_.load()) return;
    // Cleared before unlocking, so an arm() made during the wait or the callback is kept for the
    // next round.
    armed_ = false;
    const uint64_t changes = seen_changes_;
    const uint32_t beeps = seen_beeps_, wake = wake_count_;
    lock.unlock();
    bool moved = false;
    while (!moved && !stop_.load()) moved = host::wait_for_change(changes, beeps, wake, kNoTimeout);
    if (moved && !stop_.load()) on_change_();
    lock.lock();
  }
}

}  // namespace pc
