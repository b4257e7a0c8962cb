// SPDX-License-Identifier: MIT
// Photographs in 256 colours, each file to file as a person would convert it: the launcher's
// converter (bin/picture_gif, the same code the launcher opens) and ImageMagick's
// `convert PHOTO -dither None -colors 256 OUT.gif`, both as processes, and the converter in this
// process too. The counter `mse` is the mean squared error (per channel) of the GIF made against
// the photograph.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/support/host_run.h"
#include "formats/quantise.h"
#include "host/convert/convert_picture.h"
#include "host/convert/picture_decode.h"

namespace {

// The photographs of Debian's mate-backgrounds (scripts/setup.sh installs it).
const std::string kPhotos = "/usr/share/backgrounds/mate/nature/";
// Each name gives the photograph's path, the stem of the GIF written and the end of the
// benchmark's name: "Dune" reads Dune.jpg and, in the first benchmark below, writes Dune-ours.gif.
// The list must stay above `registered`, whose initialiser walks it before main starts.
const std::vector<std::string> kNames = {"Dune",  "FreshFlower", "LadyBird",
                                         "Storm", "TwoWings",    "YellowFlower"};

// The folder is created on the first call and the same path is returned after that. The process id
// in its name keeps two runs going at once from writing over each other's GIFs.
std::string out_folder() {
  static const std::string folder = [] {
    std::string f =
        (std::filesystem::temp_directory_path() / ("pictures-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

int run_program(const std::vector<std::string>& args) {
  return bh_bench::run_quietly(args);
}

// A file that cannot be opened raises no error here: it reaches the decoder as an empty vector.
// The decoder's reason is dropped, so callers learn only whether there is a picture.
std::optional<formats::RgbPicture> decoded(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  pc::PictureKind kind = pc::picture_kind(bytes);
  if (kind == pc::PictureKind::gif87a) kind = pc::PictureKind::gif89a;  // giflib reads both alike
  std::string reason;
  return pc::decode_picture(bytes, kind, reason);
}

// Called after the timed loop, so decoding both files adds nothing to the measured time. The
// buffers must have equal length before their error is taken.
void set_error_counter(benchmark::State& state, const std::string& photo, const std::string& gif) {
  const auto source = decoded(photo);
  const auto made = decoded(gif);
  if (!source || !made || made->rgb.size() != source->rgb.size()) {
    state.SkipWithError("the GIF made cannot be read back");
    return;
  }
  state.counters["mse"] = formats::mean_squared_error(*source, *made);
  // The cast comes before the multiplication, so the product is formed in floating point.
  state.counters["pixels"] = static_cast<double>(source->width) * source->height;
}

// On false the benchmark is already marked as skipped, and the caller must return before its loop.
bool have_photo(benchmark::State& state, const std::string& photo) {
  if (std::filesystem::exists(photo)) return true;
  state.SkipWithError("the photographs come with mate-backgrounds (scripts/setup.sh)");
  return false;
}

void BM_PictureGif_process(benchmark::State& state, const std::string& name) {
  const std::string photo = kPhotos + name + ".jpg", gif = out_folder() + "/" + name + "-ours.gif";
  if (!have_photo(state, photo)) return;
  for (auto _ : state) {
    if (run_program({BH_BIN_DIR "/picture_gif", photo, gif}) != 0) state.SkipWithError("picture_gif failed");
  }
  set_error_counter(state, photo, gif);
}

void BM_ImageMagick_process(benchmark::State& state, const std::string& name) {
  const std::string photo = kPhotos + name + ".jpg", gif = out_folder() + "/" + name + "-im.gif";
  // An empty path stands for a missing convert, and returning here keeps the loop from trying to
  // start it.
  if (!*BH_CONVERT) {
    state.SkipWithError("ImageMagick's convert is not installed (imagemagick)");
    return;
  }
  if (!have_photo(state, photo)) return;
  for (auto _ : state) {
    if (run_program({BH_CONVERT, photo, "-dither", "None", "-colors", "256", gif}) != 0)
      state.SkipWithError("convert failed");
  }
  set_error_counter(state, photo, gif);
}

void BM_PictureGif_in_process(benchmark::State& state, const std::string& name) {
  const std::string photo = kPhotos + name + ".jpg", gif = out_folder() + "/" + name + "-here.gif";
  if (!have_photo(state, photo)) return;
  std::string what;
  for (auto _ : state) {
    if (pc::convert_picture_file(photo, gif, false, what) != pc::ConvertOutcome::made)
      state.SkipWithError("the conversion failed");
  }
  set_error_counter(state, photo, gif);
}

// Runs during static initialisation, so the benchmarks exist by the time main runs them: three for
// each of the six names, 18 in all.
const int registered = [] {
  for (const std::string& name : kNames) {
    // The work is done in a child process, whose CPU time the library's default count leaves out,
    // hence wall time here.
    benchmark::RegisterBenchmark(("BM_PictureGif_process/" + name).c_str(), BM_PictureGif_process, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_ImageMagick_process/" + name).c_str(), BM_ImageMagick_process, name)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("BM_PictureGif_in_process/" + name).c_str(), BM_PictureGif_in_process, name)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Must follow the runs, since the error counters read the GIFs back from this folder.
  std::filesystem::remove_all(out_folder());
  return 0;
}
