// SPDX-License-Identifier: MIT
// Decoding a 1024x768 256-colour and a 640x480 16-colour picture (a plasma, and a dithered
// photograph) all the way into video memory (file reads through DOS, mode set, palette, the line
// writers) on a machine made in this process, against giflib's DGifSlurp of the same bytes; and
// the whole run of the launcher with pixo on the large picture against giflib's gif2rgb on the
// same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/host_run.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "programs/gifview/gif_reader.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/view_picture.h"
#include "programs/gifview/viewer_run.h"
#include "tests/support/gif_pictures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A plasma of `colours` colours, through the GIF writer's entry point.
Bytes make_picture(int w, int h, int colours) {
  auto file = bh_test::encode_gif(w, h, bh_test::test_colour_table(colours),
                                  bh_test::plasma_pixels(w, h, colours), 65536);
  if (!file) std::abort();
  return *file;
}

// A dithered photograph in the colours of `table`.
Bytes make_photo(int w, int h, const Bytes& table) {
  auto file = bh_test::encode_gif(w, h, table, bh_test::photo_pixels(w, h, table), 65536);
  if (!file) std::abort();
  return *file;
}

void write_file(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

struct Pictures {
  fs::path folder;
  Bytes large_256, vga_16, photo_256, photo_16;
  Pictures() {
    folder = fs::temp_directory_path() / ("gifview_bench_" + std::to_string(getpid()));
    fs::create_directories(folder);
    large_256 = make_picture(1024, 768, 256);
    vga_16 = make_picture(640, 480, 16);
    photo_256 = make_photo(1024, 768, bh_test::cube_colour_table());
    photo_16 = make_photo(640, 480, bh_test::test_colour_table(16));
    write_file(folder / "LARGE.GIF", large_256);
    write_file(folder / "VGA16.GIF", vga_16);
    write_file(folder / "PHOTO.GIF", photo_256);
    write_file(folder / "PHOTO16.GIF", photo_16);
  }
  ~Pictures() { fs::remove_all(folder); }
};

Pictures& pictures() {
  static Pictures p;
  return p;
}

void giflib_decode(benchmark::State& state, const Bytes& file) {
  struct Source {
    const Bytes* bytes;
    std::size_t pos;
    static int read(GifFileType* gif, GifByteType* to, int n) {
      auto* s = static_cast<Source*>(gif->UserData);
      const int k = static_cast<int>(std::min<std::size_t>(n, s->bytes->size() - s->pos));
      std::memcpy(to, s->bytes->data() + s->pos, k);
      s->pos += k;
      return k;
    }
  };
  for (auto _ : state) {
    Source source{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, Source::read, &error);
    if (!gif || DGifSlurp(gif) != GIF_OK) state.SkipWithError("giflib could not decode");
    benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[0]);
    DGifCloseFile(gif, &error);
  }
}

// A machine with drive C: on the pictures' folder and the viewer entered on it as a program.
struct ViewerMachine {
  explicit ViewerMachine(bool sixteen_colours) {
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', pictures().folder.string()}};
    if (pc::make_headless_machine(options)) std::abort();
    char name[] = "C:\\PIXO.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
    gifview::detect_adapter();
    run->pic.force_ega = sixteen_colours;
    gifview::startup_check();
  }
  ~ViewerMachine() {
    pc::dos_leave_program(0);
    pc::release_machine();
  }
  const gifview::ViewerRunRecord run;  // the viewer's run on this machine
};

void pixo_view(benchmark::State& state, const char* path, bool sixteen_colours) {
  ViewerMachine machine(sixteen_colours);
  for (auto _ : state) {
    const int result = gifview::view_picture(path, 0);
    if (result <= 0) state.SkipWithError("the viewer could not show the picture");
  }
}

// Runs a program in the pictures' folder with standard input and output on /dev/null; its exit code.
int run_program(const std::vector<std::string>& args) {
  return bh_bench::run_quietly(args, pictures().folder);
}

void BM_Gif2rgb_1024x768x256_process(benchmark::State& state) {
  if (!*BH_GIF2RGB) state.SkipWithError("gif2rgb is not installed (giflib-tools)");
  for (auto _ : state) {
    if (run_program({BH_GIF2RGB, "LARGE.GIF"}) != 0) state.SkipWithError("gif2rgb failed");
  }
}
// The machine's start-up, the viewer's start, the picture, and the way out (/R: quit once shown).
void BM_Pc_pixo_1024x768x256_process(benchmark::State& state) {
  const std::string pc = std::string(BH_BIN_DIR) + "/pc", pixo = std::string(BH_BIN_DIR) + "/pixo";
  for (auto _ : state) {
    // The exit code is the picture's visible width (640 in the 640x480 mode a large picture starts in),
    // modulo 256.
    if (run_program({pc, "--display=none", "--clock=virtual", pixo, "LARGE.GIF", "/R"}) != 640 % 256)
      state.SkipWithError("pixo did not show the picture");
  }
}

void BM_Giflib_1024x768x256(benchmark::State& state) {
  giflib_decode(state, pictures().large_256);
}
void BM_Pixo_1024x768x256(benchmark::State& state) {
  pixo_view(state, "LARGE.GIF", false);
}
void BM_Giflib_640x480x16(benchmark::State& state) {
  giflib_decode(state, pictures().vga_16);
}
void BM_Pixo_640x480x16_planar(benchmark::State& state) {
  pixo_view(state, "VGA16.GIF", true);
}
void BM_Pixo_640x480x16_svga(benchmark::State& state) {
  pixo_view(state, "VGA16.GIF", false);
}
void BM_Giflib_1024x768x256_photo(benchmark::State& state) {
  giflib_decode(state, pictures().photo_256);
}
void BM_Pixo_1024x768x256_photo(benchmark::State& state) {
  pixo_view(state, "PHOTO.GIF", false);
}
void BM_Giflib_640x480x16_photo(benchmark::State& state) {
  giflib_decode(state, pictures().photo_16);
}
void BM_Pixo_640x480x16_photo_planar(benchmark::State& state) {
  pixo_view(state, "PHOTO16.GIF", true);
}

BENCHMARK(BM_Giflib_1024x768x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixo_1024x768x256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_640x480x16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixo_640x480x16_planar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixo_640x480x16_svga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_1024x768x256_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixo_1024x768x256_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giflib_640x480x16_photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pixo_640x480x16_photo_planar)->Unit(benchmark::kMillisecond);
// Child processes: their wall time is what counts.
BENCHMARK(BM_Gif2rgb_1024x768x256_process)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pc_pixo_1024x768x256_process)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The pictures are made before any benchmark runs, so no timed loop (in whatever order the
// benchmarks come, `--benchmark_enable_random_interleaving` included) pays for making them.
int main(int argc, char** argv) {
  pictures();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
