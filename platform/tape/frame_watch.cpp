// SPDX-License-Identifier: MIT
// A retrace looked at once, at the first safe point after it begins; the idle wait stops at every
// retrace while the watch is on, so in virtual time that is the retrace itself.
#include "platform/tape/frame_watch.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"
#include "platform/tape/snapshots.h"
#include "platform/video/renderer.h"
#include "platform/video/retrace.h"

namespace pc {
namespace {

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull, kFnvPrime = 0x100000001B3ull;

uint64_t fnv(const uint8_t* p, std::size_t n, uint64_t h = kFnvBasis) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// The palette indices on show in the 256-colour modes (so a picture can be compared with the
// frame a program meant, whatever its palette); the rendered colours otherwise.
uint64_t shown_pixels(const MachineState& m) {
  const VideoState& v = m.video;
  if (v.kind == VideoKind::packed256) {
    const uint32_t start = (static_cast<uint32_t>(v.crtc[0x0C]) << 8 | v.crtc[0x0D]) * 4;
    const uint32_t length = static_cast<uint32_t>(v.width) * v.height;
    if (start + length <= v.memory_size) return fnv(&v.vram[start], length);
  }
  Picture picture;
  render_display(m, picture, true);
  return fnv(reinterpret_cast<const uint8_t*>(picture.pixels.data()),
             picture.pixels.size() * sizeof picture.pixels[0]);
}

}  // namespace

uint64_t frame_watch_next_deadline() {
  const FrameWatchState& w = machine().watch;
  return w.on ? w.next_clock : kNever;
}

void frame_watch_step(uint64_t now) {
  MachineState& m = machine();
  FrameWatchState& w = m.watch;
  if (!w.on || now < w.next_clock) return;
  const uint64_t n = frame_index_at(m.video, now);
  w.next_clock = frame_start(m.video, n + 1);
  if (w.seen && w.generation == m.video.generation) return;
  w.generation = m.video.generation;
  const uint64_t pixels = shown_pixels(m);
  const uint32_t dac = static_cast<uint32_t>(fnv(&m.video.dac[0][0], sizeof m.video.dac));
  if (w.seen && pixels == w.pixels && dac == w.dac) return;
  w.seen = 1;
  w.pixels = pixels;
  w.dac = dac;
  char details[96];
  std::snprintf(details, sizeof details, "%" PRIu64 " p=%016" PRIx64 " d=%08x", n, pixels, dac);
  log_event("frame", details);
  if (w.shots_dir[0] != 0) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", w.count);
    write_png_snapshot(m, std::string(w.shots_dir) + name);
  }
  ++w.count;
}

}  // namespace pc
