// SPDX-License-Identifier: MIT
// Waiting and waking in the page. The machine runs on the browser's main thread, so a wait gives
// the browser its turn (Asyncify unwinds the machine's stack and winds it back afterwards): a key,
// a click or the time running out resumes it. The page's front end hears of each wait
// (Module.onMachineYield), where the program's picture is whole, and draws it then.
#include <emscripten.h>

#include "platform/machine/host_wait.h"

namespace pc {
namespace {

// How long a program may compute before the browser gets a turn to draw and take input.
constexpr double kLongestTurnMs = 12;
// The browser's timers wake a millisecond or two late, and no sooner than 4 ms once they follow one
// another: a wait shorter than that spins (a program that waits so briefly is busy anyway), and a
// deadline within a frame's time sleeps to a little before it and spins the rest (a retrace
// missed is a frame lost).
constexpr double kShortestSleepMs = 6;
constexpr double kExactWithinMs = 20;
constexpr double kTimerLatenessMs = 2;
double g_turn_started_ms = 0;

// Sleeps until Module.webWakeMachine is called or `ms` have passed (ms < 0: no limit). A zero
// wait goes through a message port, which the browser does not hold back the way it holds back
// timers of 0 ms.
// clang-format off
EM_ASYNC_JS(void, web_machine_sleep, (double ms), {
  await new Promise(resolve => {
    let timer = null;
    const done = () => {
      if (timer !== null) clearTimeout(timer);
      if (Module.webWakeMachine === done) Module.webWakeMachine = null;
      resolve();
    };
    Module.webWakeMachine = done;
    if (ms === 0) {
      const channel = new MessageChannel();
      channel.port1.onmessage = done;
      channel.port2.postMessage(0);
    } else if (ms > 0) {
      timer = setTimeout(done, ms);
    }
    // Runs once the machine's stack is unwound, when calls into it are allowed again.
    if (Module.onMachineYield) Promise.resolve().then(() => Module.onMachineYield());
  });
});

EM_JS(void, web_wake_machine, (), {
  if (Module.webWakeMachine) Module.webWakeMachine();
});
// clang-format on

void take_turn(double ms) {
  web_machine_sleep(ms);
  g_turn_started_ms = emscripten_get_now();
}

}  // namespace

void host_wait_on_word(std::atomic<uint32_t>& word, uint32_t seen, int64_t timeout_ns, WakeTime wake) {
  if (word.load(std::memory_order_acquire) != seen) return;
  if (timeout_ns < 0) {
    take_turn(-1);
    return;
  }
  const double ms = static_cast<double>(timeout_ns) / 1e6;
  const double end = emscripten_get_now() + ms;
  if (ms >= kShortestSleepMs) {
    if (wake == WakeTime::late_is_fine || ms > kExactWithinMs) {
      take_turn(ms);
      return;
    }
    take_turn(ms - kTimerLatenessMs);
  }
  while (emscripten_get_now() < end && word.load(std::memory_order_acquire) == seen) host_take_turn_if_due();
}

void host_wake_word(std::atomic<uint32_t>&) {
  web_wake_machine();
}

void host_take_turn_if_due() {
  if (emscripten_get_now() - g_turn_started_ms >= kLongestTurnMs) take_turn(0);
}

}  // namespace pc
