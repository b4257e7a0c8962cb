// SPDX-License-Identifier: MIT
// Writing pictures: the GIF writer's entry point against giflib's EGifPutLine on the same pixels
// (a plasma at 1024x768 in 16 colours and at 800x600 in 256, dithered photographs at 1024x768 in
// 16 and 256), the viewer's whole save from a planar screen, and the PCX run packer against a
// plain run-length loop over the same plane bytes.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <vector>

#include "formats/gif_writer.h"
#include "formats/lzw_encode.h"
#include "formats/pcx_runs.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "programs/gifview/export/pcx_writer.h"
#include "programs/gifview/export/save_commands.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"
#include "tests/support/gif_pictures.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A picture of `colours` colours and its table: a plasma (long runs and gradients) or a dithered
// photograph (neighbours differ nearly everywhere).
struct Picture {
  int w, h, colours;
  Bytes pixels, table;
  Picture(int width, int height, int n)
      : w(width),
        h(height),
        colours(n),
        pixels(bh_test::plasma_pixels(width, height, n)),
        table(bh_test::test_colour_table(n)) {}
  Picture(int width, int height, int n, Bytes photo_table)
      : w(width),
        h(height),
        colours(n),
        pixels(bh_test::photo_pixels(width, height, photo_table)),
        table(std::move(photo_table)) {}
};

const Picture& sixteen() {
  static const Picture p(1024, 768, 16);
  return p;
}
const Picture& full_256() {
  static const Picture p(800, 600, 256);
  return p;
}
const Picture& photo_256() {
  static const Picture p(1024, 768, 256, bh_test::cube_colour_table());
  return p;
}
const Picture& photo_16() {
  static const Picture p(1024, 768, 16, bh_test::test_colour_table(16));
  return p;
}

bool append(void* context, const uint8_t* bytes, uint32_t count) {
  static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + count);
  return true;
}

struct PixelRows {
  const Picture* p;
  static const uint8_t* row(void* context, uint16_t r) {
    const Picture& p = *static_cast<PixelRows*>(context)->p;
    return p.pixels.data() + static_cast<std::size_t>(r) * p.w;
  }
};

// The picture through the GIF writer's entry point into `out`, its encoder buffered in the first
// 60000 bytes of `buffer`; the writer's result.
int encode_picture(formats::LzwTables* tables, Bytes& buffer, const Picture& p, Bytes& out) {
  formats::LzwEncoder e;
  e.tables = tables;
  e.buffer = buffer.data();
  e.buffer_size = 60000;
  e.output = append;
  e.output_context = &out;
  formats::GifPicture picture;
  picture.width = static_cast<uint16_t>(p.w);
  picture.height = static_cast<uint16_t>(p.h);
  picture.bits = formats::colour_bits(static_cast<uint16_t>(p.colours));
  picture.colour_table = p.table.data();
  PixelRows rows{&p};
  return formats::write_gif_file(e, picture, {PixelRows::row, nullptr, &rows});
}

void pixo_gif(benchmark::State& state, const Picture& p) {
  auto tables = std::make_unique<formats::LzwTables>();
  Bytes buffer(60000 + 300), out;
  std::size_t size = 0;
  for (auto _ : state) {
    out.clear();
    if (encode_picture(tables.get(), buffer, p, out) != 0) state.SkipWithError("failed");
    size = out.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}

void giflib_gif(benchmark::State& state, const Picture& p) {
  Bytes out;
  std::size_t size = 0;
  const int bits = static_cast<int>(formats::colour_bits(static_cast<uint16_t>(p.colours)));
  for (auto _ : state) {
    out.clear();
    int error = 0;
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* g, const GifByteType* bytes, int n) {
          auto* o = static_cast<Bytes*>(g->UserData);
          o->insert(o->end(), bytes, bytes + n);
          return n;
        },
        &error);
    ColorMapObject* map = GifMakeMapObject(p.colours, reinterpret_cast<const GifColorType*>(p.table.data()));
    EGifPutScreenDesc(gif, p.w, p.h, bits, 0, map);
    EGifPutImageDesc(gif, 0, 0, p.w, p.h, false, nullptr);
    for (int y = 0; y < p.h; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(p.pixels.data() + static_cast<std::size_t>(y) * p.w), p.w);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    size = out.size();
  }
  state.counters["bytes"] = static_cast<double>(size);
}

// The plane bytes of a 640x480 16-colour screen of the plasma, line by line in plane order.
Bytes plane_stream() {
  const Bytes pixels = bh_test::plasma_pixels(640, 480, 16);
  Bytes stream;
  for (int y = 0; y < 480; ++y) {
    for (int plane = 0; plane < 4; ++plane) {
      for (int b = 0; b < 80; ++b) {
        uint8_t v = 0;
        for (int bit = 0; bit < 8; ++bit)
          v = static_cast<uint8_t>(v << 1 | ((pixels[y * 640 + b * 8 + bit] >> plane) & 1));
        stream.push_back(v);
      }
    }
  }
  return stream;
}

const Bytes& planes() {
  static const Bytes s = plane_stream();
  return s;
}

void BM_PcxPacker_640x480x16(benchmark::State& state) {
  const Bytes& in = planes();
  Bytes buffer(60000), out;
  for (auto _ : state) {
    out.clear();
    formats::PcxPacker p;
    p.buffer = buffer.data();
    p.size = static_cast<uint32_t>(buffer.size());
    p.sink = {append, &out};
    for (std::size_t line = 0; line < in.size(); line += 320) {
      formats::pcx_take_bytes(p, in.data() + line, 320);
      formats::pcx_end_scan_line(p);
    }
    formats::pcx_finish(p);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// The same runs with nothing around them: count equal bytes up to 63 within a scan line, write one
// or two bytes.
void BM_PlainRunLoop_640x480x16(benchmark::State& state) {
  const Bytes& in = planes();
  Bytes out;
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
      const uint8_t v = in[i];
      const std::size_t line_end = (i / 320 + 1) * 320;
      std::size_t n = 1;
      while (i + n < line_end && in[i + n] == v && n < 63) ++n;
      if (n > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | n));
      out.push_back(v);
      i += n;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}

// The GIF writer's entry point on a picture, into memory: the time of one encoding.
double encode_once(formats::LzwTables* tables, Bytes& buffer, const Picture& p) {
  Bytes out;
  const auto start = std::chrono::steady_clock::now();
  if (encode_picture(tables, buffer, p, out) != 0) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole save as the viewer does it: the picture on a 1024x768 planar screen, gathered from
// video memory chunk by chunk (560 KiB of DOS memory), packed and written through DOS; beside it,
// in turn within each iteration, the encoder alone on the same pixels into memory. Target: the
// save at most 1.3 times the encoder.
void pixo_save_from_screen(benchmark::State& state, const Picture& p) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("gifview_export_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  {
    const auto file = bh_test::encode_gif(p.w, p.h, p.table, p.pixels, 60000);
    if (!file) std::abort();
    std::ofstream(folder / "P.IMG", std::ios::binary)
        .write(reinterpret_cast<const char*>(file->data()), file->size());
  }
  pc::MachineOptions options = pc::headless_options();
  options.drives = {{'C', folder.string()}};
  if (pc::make_headless_machine(options)) std::abort();
  char name[] = "C:\\PIXO.EXE";
  char* argv[] = {name, nullptr};
  pc::dos_enter_program(1, argv);
  const gifview::ViewerRunRecord run;
  gifview::detect_adapter();
  gifview::startup_check();
  run->pic.locked_mode = {1, gifview::kEga768};
  if (gifview::view_picture("P.IMG", 0) <= 0) state.SkipWithError("the viewer could not show the picture");
  auto tables = std::make_unique<formats::LzwTables>();
  Bytes buffer(60000 + 300);
  double save_seconds = 0, encoder_seconds = 0;
  for (auto _ : state) {
    fs::remove(folder / "P.GIF");
    const auto start = std::chrono::steady_clock::now();
    gifview::run_save_key('G', "P", 0);
    save_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    encoder_seconds += encode_once(tables.get(), buffer, p);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["bytes"] = static_cast<double>(fs::file_size(folder / "P.GIF"));
  state.counters["save_ms"] = save_seconds / n * 1000;
  state.counters["encoder_ms"] = encoder_seconds / n * 1000;
  state.counters["save_per_encoder"] = save_seconds / encoder_seconds;
  pc::dos_leave_program(0);
  pc::release_machine();
  fs::remove_all(folder);
}

void BM_PixoSaveFromScreen_1024x768x16(benchmark::State& state) {
  pixo_save_from_screen(state, sixteen());
}
void BM_PixoSaveFromScreen_1024x768x16_photo(benchmark::State& state) {
  pixo_save_from_screen(state, photo_16());
}

void BM_GiflibPutLine_1024x768x16(benchmark::State& state) {
  giflib_gif(state, sixteen());
}
void BM_PixoGif_1024x768x16(benchmark::State& state) {
  pixo_gif(state, sixteen());
}
void BM_GiflibPutLine_800x600x256(benchmark::State& state) {
  giflib_gif(state, full_256());
}
void BM_PixoGif_800x600x256(benchmark::State& state) {
  pixo_gif(state, full_256());
}
void BM_GiflibPutLine_1024x768x256_photo(benchmark::State& state) {
  giflib_gif(state, photo_256());
}
void BM_PixoGif_1024x768x256_photo(benchmark::State& state) {
  pixo_gif(state, photo_256());
}
void BM_GiflibPutLine_1024x768x16_photo(benchmark::State& state) {
  giflib_gif(state, photo_16());
}
void BM_PixoGif_1024x768x16_photo(benchmark::State& state) {
  pixo_gif(state, photo_16());
}

BENCHMARK(BM_GiflibPutLine_1024x768x16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoGif_1024x768x16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoSaveFromScreen_1024x768x16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibPutLine_1024x768x16_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoGif_1024x768x16_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoSaveFromScreen_1024x768x16_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibPutLine_800x600x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoGif_800x600x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GiflibPutLine_1024x768x256_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixoGif_1024x768x256_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PcxPacker_640x480x16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRunLoop_640x480x16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
