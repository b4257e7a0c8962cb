// SPDX-License-Identifier: MIT
// A DOS open in a folder of many long-named files (a camera's folder): the first open lists the
// folder and makes its short names; every later one reuses them (target: under 1 ms at 10,000).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"
#include "tests/support/wait_for.h"

namespace {

namespace fs = std::filesystem;

// A machine whose drive C: is a fresh folder of `files` long-named files.
struct CameraFolder {
  explicit CameraFolder(int files) {
    folder = fs::temp_directory_path() / ("bh-bench-names-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (int i = 0; i < files; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "holiday picture %05d.jpeg", i);
      std::ofstream(folder / name) << "x";
    }
    pc::MachineOptions options = pc::headless_options();
    options.drives = {{'C', folder.string()}};
    ok = !pc::make_headless_machine(options).has_value();
    if (!ok) return;
    char program[] = "C:\\BENCH.EXE";
    char* argv[] = {program, nullptr};
    pc::dos_enter_program(1, argv);
  }
  ~CameraFolder() {
    if (ok) {
      pc::dos_leave_program(0);
      pc::release_machine();
    }
    fs::remove_all(folder);
  }
  // The short name of the last file in host order.
  bool open_last() {
    uint16_t handle = 0;
    if (pc::dos_open("HOLID~" + last_number + ".JPE", pc::kOpenRead, handle) != pc::kDosOk) return false;
    pc::dos_close(handle);
    return true;
  }
  fs::path folder;
  std::string last_number;
  bool ok = false;
};

void BM_OpenInALargeFolder(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  CameraFolder c(files);
  c.last_number = std::to_string(files);
  if (!c.ok) return state.SkipWithError("no machine");
  // The folder's names settle (a listing made right after a change is not trusted), then the
  // first open lists it.
  if (!bh_test::sleep_until_changed_ago(c.folder.string(), 101)) return state.SkipWithError("no folder");
  const auto start = std::chrono::steady_clock::now();
  if (!c.open_last()) return state.SkipWithError("the file was not found");
  state.counters["first_open_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state) {
    if (!c.open_last()) return state.SkipWithError("the file was not found");
  }
}
BENCHMARK(BM_OpenInALargeFolder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
