// SPDX-License-Identifier: MIT
// Reading a 320x200 picture of 256 colours into the off-screen bitmap: an ILBM of 8 planes with
// byte runs and a PCX, through DOS reads and the read buffer, on a machine made in this process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "disk/stills/still_writers.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "programs/animplay/player_run.h"
#include "programs/animplay/stills/ilbm.h"
#include "programs/animplay/stills/pcx_reader.h"

namespace {

namespace fs = std::filesystem;

struct Machine {
  fs::path folder = fs::temp_directory_path() / ("bh-stills-bench-" + std::to_string(getpid()));
  animplay::ScreenBitmap bitmap;
  const animplay::PlayerRunRecord run;  // the player's run the readers work in

  Machine() {
    fs::create_directories(folder);
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', folder.string()}};
    if (pc::make_headless_machine(options)) std::abort();
    static char name[] = "C:\\ANIMPLAY.EXE";
    static char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
    uint16_t segment = 0, largest = 0;
    pc::dos_allocate(64000 / 16, segment, largest);
    for (int r = 0; r < 200; ++r) bitmap.row_offset[r] = static_cast<uint16_t>(r * 320);
    for (pc::FarPtr& s : bitmap.segments) s = pc::MK_FP(segment, 0);
    // A plasma of 256 colours: runs of a few pixels, as paint programs' pictures have.
    stills_disk::Picture p;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        p.at(x, y) = static_cast<uint8_t>(128 + 60 * std::sin(x / 23.0) + 60 * std::cos(y / 17.0 + x / 51.0));
      }
    }
    for (int i = 0; i < 256; ++i)
      p.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
    stills_disk::write_ilbm((folder / "PLASMA.LBM").string(), p, {});
    stills_disk::write_pcx((folder / "PLASMA.PCX").string(), p);
  }
  ~Machine() {
    pc::dos_leave_program(0);
    pc::release_machine();
    fs::remove_all(folder);
  }
};

Machine* machine_made = nullptr;

template <typename Read>
void read_each_time(benchmark::State& state, const char* name, Read read) {
  Machine& machine = *machine_made;
  uint8_t palette[animplay::kPaletteBytes];
  for (auto _ : state) {
    uint16_t handle = 0;
    pc::dos_open(name, pc::kOpenRead, handle);
    animplay::PictureInfo info;
    info.destination = &machine.bitmap;
    const int result = read(handle, info, palette);
    pc::dos_close(handle);
    if (result != 0) state.SkipWithError("the picture did not read");
    benchmark::DoNotOptimize(palette[0]);
  }
}

void BM_ReadIlbm320x200(benchmark::State& state) {
  read_each_time(state, "PLASMA.LBM", [](uint16_t h, animplay::PictureInfo& info, uint8_t* palette) {
    return animplay::read_picture(h, info, palette, nullptr) == animplay::iff_done ? 0 : 1;
  });
}
BENCHMARK(BM_ReadIlbm320x200)->Unit(benchmark::kMillisecond);

void BM_ReadPcx320x200(benchmark::State& state) {
  read_each_time(state, "PLASMA.PCX", [](uint16_t h, animplay::PictureInfo& info, uint8_t* palette) {
    return animplay::read_pcx(h, info, palette, nullptr);
  });
}
BENCHMARK(BM_ReadPcx320x200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Machine machine;  // released before the process ends, while the machine's memory is still there
  machine_made = &machine;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
