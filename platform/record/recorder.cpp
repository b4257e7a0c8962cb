// SPDX-License-Identifier: MIT
#include "platform/record/recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/byte_order.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/host_wait.h"
#include "platform/machine/machine.h"
#include "platform/record/gif_frames.h"
#include "platform/record/recorder_state.h"
#include "platform/video/renderer.h"
#include "platform/video/retrace.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

// The delay the newest frame carries until the next one (or the end) tells its real length.
constexpr uint16_t kOpenDelayCs = 10;
constexpr uint64_t kLogicalScreenAt = 6;  // the header's width and height

// This process's part of a recording: each process opens the file for itself; the offsets live
// in the shared state.
struct RecorderProcess {
  int fd = -1;
  std::string open_path;
};

RecorderProcess& recorder_process() {
  static RecorderProcess* record = new RecorderProcess();  // never destroyed: used at exit
  return *record;
}

int recording_fd(const RecorderState& r) {
  RecorderProcess& p = recorder_process();
  if (p.fd >= 0 && p.open_path == r.path) return p.fd;
  if (p.fd >= 0) close(p.fd);
  p.fd = open(r.path, O_WRONLY | O_CLOEXEC);
  p.open_path = r.path;
  return p.fd;
}

void close_recording_fd() {
  RecorderProcess& p = recorder_process();
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
  p.open_path.clear();
}

uint64_t centiseconds(uint64_t clock) {
  return static_cast<uint64_t>((static_cast<unsigned __int128>(clock) * 100 + kPitHz / 2) / kPitHz);
}

bool write_at(int fd, const uint8_t* bytes, size_t count, uint64_t offset) {
  while (count > 0) {
    const ssize_t n = pwrite(fd, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

void give_up(RecorderState& r, const char* why) {
  std::fprintf(stderr, "pc: the recording %s cannot be written (%s); it ends here\n", r.path, why);
  log_event("record", "failed");
  r.active.store(0);
  close_recording_fd();
}

// The newest frame's delay, from its appearance to `clock`.
bool set_last_delay(RecorderState& r, int fd, uint64_t clock) {
  if (r.frames == 0) return true;
  const uint64_t cs = centiseconds(clock) - centiseconds(r.last_shown);
  const uint16_t delay = static_cast<uint16_t>(cs < 1 ? 1 : cs > 0xFFFF ? 0xFFFF : cs);
  uint8_t bytes[2];
  formats::write_le16(bytes, delay);
  return write_at(fd, bytes, 2, r.gce_offset + (kFrameDelayAt - kFrameFlagsAt));
}

void write_frame(RecorderState& r, const Picture& picture, uint64_t hash, uint64_t shown) {
  const int fd = recording_fd(r);
  if (fd < 0) return give_up(r, std::strerror(errno));
  const std::vector<uint8_t> frame = gif_frame(index_picture(picture), kOpenDelayCs);
  if (frame.empty()) return give_up(r, "the encoder failed");
  if (r.frames == 0) {
    std::vector<uint8_t> bytes =
        gif_header(static_cast<uint16_t>(picture.width), static_cast<uint16_t>(picture.height));
    const uint64_t frame_at = bytes.size();
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    if (!write_at(fd, bytes.data(), bytes.size(), 0)) return give_up(r, std::strerror(errno));
    r.screen_width = static_cast<uint16_t>(picture.width);
    r.screen_height = static_cast<uint16_t>(picture.height);
    r.gce_offset = frame_at + kFrameFlagsAt;
    r.end_offset = bytes.size() - 1;
  } else {
    if (!set_last_delay(r, fd, shown)) return give_up(r, std::strerror(errno));
    if (picture.width > r.screen_width || picture.height > r.screen_height) {
      // A larger picture than any before: the logical screen grows, or players would cut it.
      r.screen_width = std::max<uint16_t>(r.screen_width, static_cast<uint16_t>(picture.width));
      r.screen_height = std::max<uint16_t>(r.screen_height, static_cast<uint16_t>(picture.height));
      uint8_t size[4];
      formats::write_le16(size, r.screen_width);
      formats::write_le16(size + 2, r.screen_height);
      if (!write_at(fd, size, sizeof size, kLogicalScreenAt)) return give_up(r, std::strerror(errno));
    }
    if (picture.width != r.last_width || picture.height != r.last_height) {
      // A frame of another size: the last one is cleared first, so none of it shows around the new.
      const uint8_t flags = kClearFrame;
      if (!write_at(fd, &flags, 1, r.gce_offset)) return give_up(r, std::strerror(errno));
    }
    // All but the first byte behind the old trailer, then the first byte over it: until that last
    // one-byte write the file still ends where it did.
    if (!write_at(fd, frame.data() + 1, frame.size() - 1, r.end_offset + 1) ||
        !write_at(fd, frame.data(), 1, r.end_offset)) {
      return give_up(r, std::strerror(errno));
    }
    r.gce_offset = r.end_offset + kFrameFlagsAt;
    r.end_offset += frame.size() - 1;
  }
  r.last_hash = hash;
  r.last_shown = shown;
  r.last_width = static_cast<uint16_t>(picture.width);
  r.last_height = static_cast<uint16_t>(picture.height);
  ++r.frames;
}

void look_at_screen(uint64_t now) {
  MachineState& m = machine();
  RecorderState& r = recorder_state(m);
  const uint64_t n = frame_index_at(video_state(m), now);
  r.next_look = frame_start(video_state(m), n + 1);
  // The picture's change counter: a screen that has not moved it since the last look is the same
  // screen, and costs no render.
  const uint32_t changes = m.flags.picture_generation.load(std::memory_order_relaxed);
  if (r.frames > 0 && changes == r.last_changes) return;
  r.last_changes = changes;
  Picture picture;
  render_display(m, picture, true);  // cursor and blinking text as the snapshots show them
  if (picture.width <= 0 || picture.height <= 0 || picture.width > 0xFFFF || picture.height > 0xFFFF) return;
  const uint64_t hash = frame_hash(picture);
  if (r.frames > 0 && hash == r.last_hash) return;
  write_frame(r, picture, hash, frame_start(video_state(m), n));
}

void wake_program() {
  MachineState& m = machine();
  m.flags.input_seq.fetch_add(1);
  host_wake_word(m.flags.input_seq);
}

}  // namespace

std::optional<std::string> start_recording(const std::string& path) {
  RecorderState& r = recorder_state(machine());
  if (path.size() >= sizeof r.path) return "the recording's path is too long: " + path;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot record into " + path + ": " + std::strerror(errno);
  close(fd);
  close_recording_fd();
  std::memcpy(r.path, path.c_str(), path.size() + 1);
  r.frames = 0;
  r.next_look = 0;
  r.gce_offset = r.end_offset = 0;
  r.active.store(1);
  log_event("record", "start " + path);
  return std::nullopt;
}

namespace {
void reset_recorder(MachineState& m, const MachineOptions&) {
  make_layer_state<RecorderState>(m.recorder);
}
}  // namespace

void connect_recorder() {
  close_recording_fd();
}

void stop_recording() {
  RecorderState& r = recorder_state(machine());
  if (r.active.load() == 0) return;
  look_at_screen(clock_now());  // the screen as the run ends is the last frame
  if (r.active.load() == 0) return;
  const int fd = recording_fd(r);
  if (fd >= 0) set_last_delay(r, fd, clock_now());
  r.active.store(0);
  close_recording_fd();
  log_event("record", "stop " + std::to_string(r.frames) + " frames");
}

void recorder_step(uint64_t now) {
  RecorderState& r = recorder_state(machine());
  if (r.toggle_request.exchange(0) != 0) {
    if (r.active.load() != 0) {
      stop_recording();
    } else {
      if (auto error = start_recording(r.path)) std::fprintf(stderr, "pc: %s\n", error->c_str());
    }
  }
  if (r.active.load() != 0 && now >= r.next_look) look_at_screen(now);
}

uint64_t recorder_next_deadline(uint64_t now) {
  const RecorderState& r = recorder_state(machine());
  if (r.toggle_request.load(std::memory_order_relaxed) != 0) return now;
  return r.active.load(std::memory_order_relaxed) != 0 ? r.next_look : kNever;
}

void request_recording_toggle(const std::string& path) {
  RecorderState& r = recorder_state(machine());
  if (r.active.load() == 0) {
    if (path.size() >= sizeof r.path) return;
    std::memcpy(r.path, path.c_str(), path.size() + 1);
  }
  r.toggle_request.store(1, std::memory_order_release);
  wake_program();
}

const Device kScreenRecorder{"screen recorder", reset_recorder, connect_recorder, stop_recording};

}  // namespace pc
