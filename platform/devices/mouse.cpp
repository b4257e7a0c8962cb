// SPDX-License-Identifier: MIT
// The mouse driver (int 33h): position, buttons, and the press and release counts since the last
// query, fed by the front end's mouse and the key tape.
#include <algorithm>

#include "platform/devices/bios_data.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/devices_state.h"
#include "platform/devices/keys.h"
#include "platform/devices/spin_lock.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

namespace bd = bios_data;

constexpr uint16_t kTwoButtons = 2;

// The driver's virtual screen for the current video mode, as the BIOS data area describes it: at
// least 640 wide (a 320-pixel mode counts every pixel twice), 200 high in the text modes.
void fit_range_to_mode(const MachineState& m, MouseState& mouse) {
  const uint8_t mode = bd::byte(m, bd::kVideoMode) & 0x7F;
  const bool text = mode <= 3 || mode == 7;
  const int columns = bd::word(m, bd::kVideoColumns);
  const int pixel_rows = (bd::byte(m, bd::kVideoRowsMinusOne) + 1) * bd::byte(m, bd::kVideoCharHeight);
  const int width = std::clamp(columns * 8, 640, 2048);
  const int height = text || pixel_rows < 200 ? 200 : std::min(pixel_rows, 2048);
  mouse.min_x = 0;
  mouse.max_x = static_cast<int16_t>(width - 1);
  mouse.min_y = 0;
  mouse.max_y = static_cast<int16_t>(height - 1);
}

void reset_driver(const MachineState& m, MouseState& mouse) {
  fit_range_to_mode(m, mouse);
  mouse.x = static_cast<int16_t>((mouse.max_x + 1) / 2);
  mouse.y = static_cast<int16_t>((mouse.max_y + 1) / 2);
  mouse.cursor_level = -1;
  for (int b = 0; b < 2; ++b) {
    mouse.press_count[b] = mouse.release_count[b] = 0;
    mouse.press_x[b] = mouse.press_y[b] = mouse.release_x[b] = mouse.release_y[b] = 0;
  }
}

void clamp_position(MouseState& mouse) {
  mouse.x = std::clamp(mouse.x, mouse.min_x, mouse.max_x);
  mouse.y = std::clamp(mouse.y, mouse.min_y, mouse.max_y);
}

int16_t as_coordinate(uint16_t v) {
  return static_cast<int16_t>(v);
}

// Functions 5 and 6: the count since the last call and where the last one happened; the count
// starts again from 0.
void report_count(MouseState& mouse, Registers& r, uint16_t* counts, int16_t* xs, int16_t* ys) {
  const uint16_t button = r.bx;
  r.ax = mouse.buttons;
  if (button > 1) {
    r.bx = r.cx = r.dx = 0;
    return;
  }
  r.bx = counts[button];
  r.cx = static_cast<uint16_t>(xs[button]);
  r.dx = static_cast<uint16_t>(ys[button]);
  counts[button] = 0;
}

}  // namespace

void mouse_set_button(MouseState& mouse, int button, bool pressed) {
  if (button < 0 || button > 1) return;
  SpinLock hold(mouse.lock);
  const uint16_t bit = static_cast<uint16_t>(1 << button);
  if (((mouse.buttons & bit) != 0) == pressed) return;
  mouse.buttons = static_cast<uint16_t>(pressed ? mouse.buttons | bit : mouse.buttons & ~bit);
  uint16_t& count = pressed ? mouse.press_count[button] : mouse.release_count[button];
  if (count != 0xFFFF) ++count;
  (pressed ? mouse.press_x : mouse.release_x)[button] = mouse.x;
  (pressed ? mouse.press_y : mouse.release_y)[button] = mouse.y;
}

void mouse_set_position(MouseState& mouse, int x, int y) {
  SpinLock hold(mouse.lock);
  mouse.x = static_cast<int16_t>(std::clamp(x, -32768, 32767));
  mouse.y = static_cast<int16_t>(std::clamp(y, -32768, 32767));
  clamp_position(mouse);
}

void mouse_call(MachineState& m, Registers& r) {
  MouseState& mouse = devices_state(m).mouse;
  SpinLock hold(mouse.lock);
  switch (r.ax) {
    case 0x00:  // reset and detect
    case 0x21:  // software reset
      reset_driver(m, mouse);
      r.ax = 0xFFFF;
      r.bx = kTwoButtons;
      break;
    case 0x01:
      if (mouse.cursor_level < 0) ++mouse.cursor_level;
      break;
    case 0x02:
      --mouse.cursor_level;
      break;
    case 0x03:
      r.bx = mouse.buttons;
      r.cx = static_cast<uint16_t>(mouse.x);
      r.dx = static_cast<uint16_t>(mouse.y);
      break;
    case 0x04:
      mouse.x = as_coordinate(r.cx);
      mouse.y = as_coordinate(r.dx);
      clamp_position(mouse);
      break;
    case 0x05:
      report_count(mouse, r, mouse.press_count, mouse.press_x, mouse.press_y);
      break;
    case 0x06:
      report_count(mouse, r, mouse.release_count, mouse.release_x, mouse.release_y);
      break;
    case 0x07:
      mouse.min_x = std::min(as_coordinate(r.cx), as_coordinate(r.dx));
      mouse.max_x = std::max(as_coordinate(r.cx), as_coordinate(r.dx));
      clamp_position(mouse);
      break;
    case 0x08:
      mouse.min_y = std::min(as_coordinate(r.cx), as_coordinate(r.dx));
      mouse.max_y = std::max(as_coordinate(r.cx), as_coordinate(r.dx));
      clamp_position(mouse);
      break;
    default:
      break;  // cursor shapes, handlers, sensitivity: nothing to draw or call here
  }
}

void mouse_service(Registers& r) {
  mouse_call(machine(), r);
}

void mouse_button(int button, bool pressed) {
  MachineState& m = machine();
  mouse_set_button(devices_state(m).mouse, button, pressed);
  signal_input(m);
}

void mouse_move(int x, int y) {
  MachineState& m = machine();
  mouse_set_position(devices_state(m).mouse, x, y);
  signal_input(m);
}

void connect_mouse() {
  connect_service(0x33, mouse_service);
}

}  // namespace pc
