// SPDX-License-Identifier: MIT
// Running animplay under the launcher with the frame log, crafting small LPF files, and reading
// back which pictures the display showed at which retrace.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "disk/intro/lpf_encoder.h"
#include "tests/support/run_pc.h"

namespace animplay_e2e {

// animplay with `args` in `dir` (drive C:), headless in virtual time, on a VGA, with the frame log.
bh_test::PcRun play(const bh_test::ScratchDir& dir, const std::string& tape,
                    const std::vector<std::string>& args, const std::vector<std::string>& options = {});

lpf::Frame filled(uint8_t value);
// The hash the frame log gives a picture of palette indices.
uint64_t picture_hash(const lpf::Frame& frame);
// The hash the frame log gives the DAC when every entry is black.
uint32_t black_dac_hash();

// An animation of frames filled with first, first + 1, ...: each delta one long run.
struct Fills {
  uint8_t first = 10;
  int frames = 5;
  lpf::FileOptions options;
  // The last delta, when the options ask for one, draws a picture of this value of its own, so that
  // a test sees where it was applied.
  uint8_t last_delta_value = 99;
};
lpf::Bytes fills_file(const Fills& f);
std::vector<lpf::Bytes> fills_records(const Fills& f);

struct Shown {
  uint64_t ms = 0;
  uint64_t retrace = 0;
  uint64_t pixels = 0;
  uint32_t dac = 0;
};
std::vector<Shown> shown_pictures(const std::string& log);

// The fill value of a picture, or -1.
int fill_of(uint64_t pixels);

// The values of the known fills shown, one per change of picture (palette-only changes dropped);
// -1 for a picture that is none of them.
std::vector<int> fill_sequence(const std::vector<Shown>& shown, int low = 0, int high = 255);

}  // namespace animplay_e2e
