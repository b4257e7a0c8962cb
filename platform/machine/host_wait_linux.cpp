// SPDX-License-Identifier: MIT
// Waiting and waking on Linux: a futex on the word (private: the machine and its front end are one
// process).
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

#include "platform/machine/host_wait.h"

namespace pc {

void host_wait_on_word(std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns, WakeTime) {
  timespec timeout{};
  timespec* tp = nullptr;
  if (timeout_ns >= 0) {
    timeout.tv_sec = static_cast<time_t>(timeout_ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(timeout_ns % 1000000000);
    tp = &timeout;
  }
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, tp, nullptr, 0);
}

void host_wake_word(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

void host_take_turn_if_due() {}

}  // namespace pc
