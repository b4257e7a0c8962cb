// SPDX-License-Identifier: MIT
// A retrace looked at once, at the first safe point after it begins; the idle wait stops at every
// retrace while the watch is on, so in virtual time that is the retrace itself.
//
// In real time the look has to be short: it falls at the start of a retrace, which lasts 64 us,
// and a program that polls for the retrace (a player locked to it) would miss it behind a slow
// look and show its frame a period late. So the machine's thread only copies what is shown and
// decides whether it is new (a fast hash); a writer thread of the process hashes it for the log
// line and writes the line and the PNG file, stamped with the retrace's own time. In virtual time
// nothing waits on the host, and the watch does it all at once, in order with the other events.
// The page has no threads: there the writer writes each look as it is posted, on the one thread.
#include "platform/tape/frame_watch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/machine.h"
#include "platform/tape/snapshots.h"
#include "platform/video/display.h"
#include "platform/video/renderer.h"
#include "platform/video/retrace.h"
#include "platform/video/video_state.h"

namespace pc {
namespace {

#ifdef __EMSCRIPTEN__
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

constexpr uint64_t kFnvBasis = 0xCBF29CE484222325ull, kFnvPrime = 0x100000001B3ull;

uint64_t fnv(const uint8_t* p, std::size_t n, uint64_t h = kFnvBasis) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// FNV-1a of a picture, resumed from its state at the first 1 KiB block where the picture differs
// from the last one hashed: the value of fnv() over the whole, for part of the work, as a frame of
// an animation often leaves its upper part as it was (the intro's first change is half-way down on
// average). A cache of the bytes themselves, so any picture comes out right.
class PictureHasher {
 public:
  uint64_t hash(const uint8_t* p, std::size_t n) {
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::size_t same = 0;
    if (last_.size() == n) {
      while (same < blocks && std::memcmp(p + same * kBlock, &last_[same * kBlock], block_size(same, n)) == 0)
        ++same;
    } else {
      after_block_.assign(blocks, 0);
    }
    uint64_t h = same == 0 ? kFnvBasis : after_block_[same - 1];
    for (std::size_t b = same; b < blocks; ++b) {
      h = fnv(p + b * kBlock, block_size(b, n), h);
      after_block_[b] = h;
    }
    last_.assign(p, p + n);
    return h;
  }

 private:
  static constexpr std::size_t kBlock = 1024;
  static std::size_t block_size(std::size_t b, std::size_t n) { return std::min(kBlock, n - b * kBlock); }

  std::vector<uint8_t> last_;
  std::vector<uint64_t> after_block_;  // the hash after each block of `last_`
};

// One a process: the machine's thread uses it on the virtual clock, the writer on the real.
PictureHasher& picture_hasher() {
  static PictureHasher hasher;
  return hasher;
}

// Only tells pictures apart: four independent lanes of eight bytes, several times fnv's speed.
uint64_t quick_hash(const uint8_t* p, std::size_t n) {
  uint64_t lane[4] = {kFnvBasis, kFnvPrime, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full};
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    for (int k = 0; k < 4; ++k) {
      uint64_t word;
      std::memcpy(&word, p + i + 8 * k, 8);
      lane[k] = (lane[k] ^ word) * 0x9E3779B97F4A7C15ull;
      lane[k] ^= lane[k] >> 29;
    }
  }
  uint64_t h = fnv(p + i, n - i, lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3));
  return h ^ n;
}

// What was on show at one retrace: the palette indices in the 256-colour modes (so a picture can
// be compared with the frame a program meant, whatever its palette), the rendered colours
// otherwise. A PNG file of indices is drawn from them later when they are the picture line by
// line, as the renderer reads them; otherwise the picture is rendered at the look.
struct Look {
  uint64_t frame = 0, clock = 0;
  uint64_t pixels = 0;  // the log's hash of what is shown, once known
  bool hashed = false;
  uint32_t number = 0;  // of the PNG file
  uint32_t dac = 0;
  bool indexed = false;  // `indices` hold what is shown
  bool drawn = false;    // `picture` holds what is shown
  std::vector<uint8_t> indices;
  uint32_t colours[256] = {};  // of the indices, for the PNG file
  uint16_t width = 0, height = 0;
  Picture picture;
};

bool take_indices(const MachineState& m, Look& look) {
  const uint8_t* shown = shown_packed_pixels(m);
  if (shown == nullptr) return false;
  const VideoState& v = video_state(m);
  look.indices.assign(shown, shown + static_cast<std::size_t>(v.width) * v.height);
  return true;
}

void take_look(const MachineState& m, Look& look, bool with_png) {
  look.indexed = take_indices(m, look);
  look.drawn = !look.indexed || (with_png && !packed_pixels_are_picture(m));
  if (look.drawn) render_display(m, look.picture, true);
  if (with_png && !look.drawn) packed_colours(m, look.colours);
}

const uint8_t* bytes_of(const Look& look, std::size_t& size) {
  if (look.indexed) {
    size = look.indices.size();
    return look.indices.data();
  }
  size = look.picture.pixels.size() * sizeof look.picture.pixels[0];
  return reinterpret_cast<const uint8_t*>(look.picture.pixels.data());
}

void write_look(const Look& look) {
  uint64_t pixels = look.pixels;
  if (!look.hashed) {
    std::size_t size = 0;
    const uint8_t* shown = bytes_of(look, size);
    pixels = picture_hasher().hash(shown, size);
  }
  char details[96];
  std::snprintf(details, sizeof details, "%" PRIu64 " p=%016" PRIx64 " d=%08x", look.frame, pixels, look.dac);
  log_event_at(look.clock, "frame", details);
}

void write_look_png(Look& look, const std::string& dir, uint16_t width, uint16_t height) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame_%05u.png", look.number);
  const std::string path = dir + name;
  Picture& p = look.picture;
  if (!look.drawn) {
    p.width = width;
    p.height = height;
    p.text_mode = false;
    p.pixels.resize(look.indices.size());
    for (std::size_t i = 0; i < look.indices.size(); ++i) p.pixels[i] = look.colours[look.indices[i]];
  }
  if (!write_png(p, path)) {
    std::fprintf(stderr, "pc: cannot write the snapshot %s: %s\n", path.c_str(), std::strerror(errno));
  }
}

// The writer thread: looks in the order taken; drained before the machine goes, and when the
// process ends. It takes them in batches, woken by the first look of a batch and then once the
// batch is full or kBatchTime has passed, rather than at every frame: a thread woken 70 times a
// second costs more in switches than its hashing.
constexpr std::size_t kBatchLooks = 16;
constexpr auto kBatchTime = std::chrono::milliseconds(50);

class LookWriter {
 public:
  ~LookWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  // A look to fill, from the pool of written ones.
  Look take_spare() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.empty()) return Look{};
    Look look = std::move(spare_.back());
    spare_.pop_back();
    return look;
  }

  // Returns once every look posted is written.
  void drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    flush_ = true;
    wake_.notify_one();
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    flush_ = false;
  }

  void post(Look look, const char* dir) {
    if (!kWriterThread) {
      write_now(look, dir);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      dir_ = dir;
      queue_.push_back(std::move(look));
      if (queue_.size() != 1 && queue_.size() != kBatchLooks) return;
    }
    wake_.notify_one();
  }

 private:
  void write_now(Look& look, const std::string& dir) {
    write_look(look);
    if (!dir.empty()) write_look_png(look, dir, look.width, look.height);
    std::lock_guard<std::mutex> lock(mutex_);
    if (spare_.size() < 4) spare_.push_back(std::move(look));
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return done_ || !queue_.empty(); });
      if (queue_.empty()) return;
      wake_.wait_for(lock, kBatchTime, [this] { return done_ || flush_ || queue_.size() >= kBatchLooks; });
      while (!queue_.empty()) {
        Look look = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        const std::string dir = dir_;
        lock.unlock();
        write_now(look, dir);
        lock.lock();
        writing_ = false;
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Look> queue_;
  std::vector<Look> spare_;
  std::string dir_;
  bool done_ = false, writing_ = false, flush_ = false;
  std::thread thread_;
};

LookWriter& writer() {
  static LookWriter w;
  return w;
}

}  // namespace

void frame_watch_finish() {
  writer().drain();
}

uint64_t frame_watch_next_deadline() {
  const FrameWatchState& w = machine().watch;
  return w.on ? w.next_clock : kNever;
}

void frame_watch_step(uint64_t now) {
  MachineState& m = machine();
  FrameWatchState& w = m.watch;
  if (!w.on || now < w.next_clock) return;
  const uint64_t n = frame_index_at(video_state(m), now);
  w.next_clock = frame_start(video_state(m), n + 1);
  if (w.seen && w.generation == m.flags.picture_generation) return;
  w.generation = m.flags.picture_generation;

  const bool deferred = !clock_is_virtual();
  const bool with_png = w.shots_dir[0] != 0;
  Look look = deferred ? writer().take_spare() : Look{};
  const uint8_t* shown = deferred ? nullptr : shown_packed_pixels(m);
  std::size_t size = 0;
  if (shown != nullptr) {
    look.indexed = true;  // hashed where they are: the line needs no copy of them
    size = static_cast<std::size_t>(video_state(m).width) * video_state(m).height;
  } else {
    take_look(m, look, deferred && with_png);
    shown = bytes_of(look, size);
  }
  const uint64_t pixels = deferred ? quick_hash(shown, size) : picture_hasher().hash(shown, size);
  const std::span<const uint8_t, 768> colours = dac_colours(m);
  const uint32_t dac = static_cast<uint32_t>(fnv(colours.data(), colours.size()));
  if (w.seen && pixels == w.pixels && dac == w.dac) return;
  if (!deferred) {
    look.pixels = pixels;  // fnv already: the line takes it as it is
    look.hashed = true;
  }
  w.seen = 1;
  w.pixels = pixels;
  w.dac = dac;
  look.frame = n;
  look.clock = now;
  look.number = w.count++;
  look.dac = dac;
  look.width = video_state(m).width;
  look.height = video_state(m).height;
  if (deferred) {
    writer().post(std::move(look), w.shots_dir);
    return;
  }
  write_look(look);
  if (with_png) {
    char name[32];
    std::snprintf(name, sizeof name, "/frame_%05u.png", look.number);
    write_png_snapshot(m, std::string(w.shots_dir) + name);
  }
}

const Device kFrameWatch{"frame watch", nullptr, nullptr, frame_watch_finish};

}  // namespace pc
