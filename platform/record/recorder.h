// SPDX-License-Identifier: MIT
// Recording the screen to an animated GIF as the machine runs: at each frame start of the display
// (the mode's own refresh) a screen that changed becomes a frame; the time of frames that did not
// change goes to the previous frame's delay. The file is whole after every frame, so a run that is
// killed leaves a readable recording up to its last frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/machine/device.h"

namespace pc {

// Starts a recording into `path` (created or emptied) from the current screen on; the reason when
// the file cannot be made.
std::optional<std::string> start_recording(const std::string& path);
// Gives the last frame its delay up to now and ends the recording.
void stop_recording();

// As a process connects: no descriptor of an earlier machine's recording is kept.
void connect_recorder();
// The recorder as a device of the machine: not recording at power-on; its close is stop_recording.
extern const Device kScreenRecorder;

// From the safe point: serves the window's start/stop request and writes a frame when one is due.
void recorder_step(uint64_t now);
// When the recorder next wants to look (kNever when it is not recording).
uint64_t recorder_next_deadline(uint64_t now);

// The window's hotkey: start into `path` when not recording, else stop; served by the running
// program at its next safe point.
void request_recording_toggle(const std::string& path);

}  // namespace pc
