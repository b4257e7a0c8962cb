// SPDX-License-Identifier: MIT
// animplay's still pictures as a person sees them: pictures made by netpbm, Pillow and ImageMagick
// shown with their exact colours, the reports of pictures that cannot be shown, display times and
// keys, and the disk's play list of the intro and our pictures, through the launcher in virtual
// time with key tapes and PNG snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using gifview_e2e::dac_shown;
using gifview_e2e::read_png;
using gifview_e2e::Rgb;
using gifview_e2e::Snapshot;

// A picture of palette indices with distinct colours, made here and handed to the encoders.
struct Indexed {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  std::vector<Rgb> colours;
  Rgb at(int x, int y) const { return colours[pixels[y * width + x]]; }
};

Indexed pattern(int width, int height, int colours) {
  Indexed p{width, height, std::vector<uint8_t>(width * height), {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      p.pixels[y * width + x] = static_cast<uint8_t>((x / 4 + y * 3 + x * y / 70) % colours);
  }
  for (int i = 0; i < colours; ++i) {
    p.colours.push_back({static_cast<uint8_t>(i * 53 + 7), static_cast<uint8_t>(i * 29 + 100),
                         static_cast<uint8_t>(255 - i)});
  }
  return p;
}

void write_ppm(const ScratchDir& dir, const std::string& name, const Indexed& p) {
  std::string out = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x)
      out +=
          {static_cast<char>(p.at(x, y).r), static_cast<char>(p.at(x, y).g), static_cast<char>(p.at(x, y).b)};
  }
  dir.write(name, out);
}

int run_tool(const ScratchDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path() + "' && " + command + " 2>/dev/null").c_str());
}

// A P6 file read back (what an independent decoder made of a picture).
Indexed read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  Indexed p{w, h, std::vector<uint8_t>(), {}};
  for (int i = 0; i < w * h; ++i) {
    char c[3];
    in.read(c, 3);
    p.colours.push_back({static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])});
    p.pixels.push_back(0);
  }
  for (int i = 0; i < w * h; ++i) p.pixels[i] = 0;
  return p;
}

Rgb shown(Rgb c) {
  return {dac_shown(c.r), dac_shown(c.g), dac_shown(c.b)};
}

PcRun animplay(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
               const std::vector<std::string>& options = {}) {
  std::vector<std::string> command = {bh_test::bin_dir() + "/animplay"};
  command.insert(command.end(), args.begin(), args.end());
  return bh_test::run_headless(dir, tape, command, options);
}

// Milliseconds of machine time from the first mode 13h to the text mode after it.
int time_in_graphics(const ScratchDir& dir) {
  std::istringstream log(dir.read("log"));
  std::string line;
  long start = -1, end = -1;
  while (std::getline(log, line)) {
    const long ms = std::atol(line.c_str());
    if (line.find(" mode 13") != std::string::npos && start < 0) start = ms;
    if (line.find(" mode 3") != std::string::npos && start >= 0 && end < 0) end = ms;
  }
  return start < 0 || end < 0 ? -1 : static_cast<int>(end - start);
}

TEST(StillsE2e, IndependentEncodersPicturesShowWithTheirExactColours) {
  ScratchDir dir("stills-encoders");
  const Indexed p256 = pattern(320, 200, 256), p16 = pattern(640, 400, 16), wide = pattern(320, 150, 12);
  Indexed mono = pattern(200, 120, 2);
  mono.colours = {{0, 0, 0}, {255, 255, 255}};
  write_ppm(dir, "p256.ppm", p256);
  write_ppm(dir, "p16.ppm", p16);
  write_ppm(dir, "wide.ppm", wide);
  write_ppm(dir, "mono.ppm", mono);
  dir.write("mask.pbm", "P4\n320 200\n" + std::string(40 * 200, '\xFF'));
  const Rgb see_through = wide.colours[5];
  char transparent[32];
  std::snprintf(transparent, sizeof transparent, "rgb:%02x/%02x/%02x", see_through.r, see_through.g,
                see_through.b);
  const std::string pillow = "/usr/bin/python3 -c \"from PIL import Image; ";
  ASSERT_EQ(run_tool(dir, "ppmtoilbm -maxplanes 8 -compress p256.ppm > runs.lbm"), 0);
  ASSERT_EQ(
      run_tool(
          dir,
          "ppmtoilbm -maxplanes 8 -cmethod none -mmethod maskplane -maskfile mask.pbm p256.ppm > mask.lbm"),
      0);
  ASSERT_EQ(run_tool(dir, "ppmtoilbm p16.ppm > big.lbm"), 0);
  ASSERT_EQ(run_tool(dir, "ppmtoilbm wide.ppm > wide.lbm"), 0);
  {
    // netpbm's own transparent colour option fails on pictures this wide: the header is given its
    // transparent colour here, the index netpbm chose for the colour.
    std::string lbm = dir.read("wide.lbm");
    const std::size_t cmap = lbm.find("CMAP") + 8;
    int index = 0;
    while (!(static_cast<uint8_t>(lbm[cmap + index * 3]) == see_through.r &&
             static_cast<uint8_t>(lbm[cmap + index * 3 + 1]) == see_through.g &&
             static_cast<uint8_t>(lbm[cmap + index * 3 + 2]) == see_through.b)) {
      ASSERT_LT(++index, 16);
    }
    ASSERT_EQ(lbm.substr(12, 4), "BMHD");
    lbm[20 + 9] = 2;  // masking: a transparent colour
    lbm[20 + 12] = 0;
    lbm[20 + 13] = static_cast<char>(index);
    dir.write("wide.lbm", lbm);
  }
  ASSERT_EQ(
      run_tool(
          dir,
          pillow +
              "Image.open('p256.ppm').quantize(256, method=Image.Quantize.MAXCOVERAGE).save('pil.pcx')\""),
      0);
  ASSERT_EQ(run_tool(dir, "convert p256.ppm -type palette pcx:im.pcx"), 0);
  ASSERT_EQ(run_tool(dir, pillow + "Image.open('mono.ppm').convert('1').save('mono.pcx')\""), 0);

  const struct {
    const char* file;
    const Indexed* picture;
    bool over_transparent;
  } cases[] = {
      {"runs.lbm", &p256, false}, {"mask.lbm", &p256, false}, {"big.lbm", &p16, false},
      {"wide.lbm", &wide, true},  {"pil.pcx", &p256, false},  {"im.pcx", &p256, false},
      {"mono.pcx", &mono, false},
  };
  std::string tape;
  std::vector<std::string> args;
  for (const auto& c : cases) {
    tape += std::string("shot:") + c.file + ".png x\n";
    args.insert(args.end(), {"-loops", c.file});  // shown until a key
  }
  const PcRun run = animplay(dir, tape + "Esc\n", args);
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Snapshot shot = read_png(dir.file(std::string(c.file) + ".png"));
    ASSERT_TRUE(shot.ok);
    ASSERT_EQ(shot.width, 320);
    ASSERT_EQ(shot.height, 200);
    int differ = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        Rgb want{};
        if (x < c.picture->width && y < c.picture->height) {
          want = shown(c.picture->at(x, y));
        } else if (c.over_transparent) {
          want = shown(see_through);
        } else {
          continue;
        }
        if (!(shot.at(x, y) == want) && differ++ == 0) {
          first_x = x;
          first_y = y;
        }
      }
    }
    EXPECT_EQ(differ, 0) << "first at " << first_x << "," << first_y;
  }
}

TEST(StillsE2e, PicturesThatCannotBeShownEndWithTheirReport) {
  ScratchDir dir("stills-reports");
  auto form = [](const std::string& inside) {
    const uint32_t n = static_cast<uint32_t>(inside.size());
    return std::string("FORM") + static_cast<char>(n >> 24) + static_cast<char>(n >> 16) +
           static_cast<char>(n >> 8) + static_cast<char>(n) + inside;
  };
  auto chunk = [](const std::string& id, const std::string& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    return id + static_cast<char>(n >> 24) + static_cast<char>(n >> 16) + static_cast<char>(n >> 8) +
           static_cast<char>(n) + data + (n & 1 ? std::string(1, '\0') : "");
  };
  const std::string bmhd =
      chunk("BMHD", std::string("\0\x10\0\x02\0\0\0\0\x02\0\0\0\0\0\x0a\x0b\0\x10\0\x02", 20));
  write_ppm(dir, "deep.ppm", pattern(16, 4, 40));
  ASSERT_EQ(run_tool(dir, "ppmtoilbm -24force deep.ppm > deep.lbm"), 0);
  write_ppm(dir, "true.ppm", pattern(16, 4, 40));
  ASSERT_EQ(run_tool(dir, "convert true.ppm -type truecolor pcx:true.pcx"), 0);
  std::string v3(128, '\0');
  v3[0] = 10;
  v3[1] = 3;
  v3[2] = 1;
  v3[3] = 8;
  v3[65] = 1;
  v3[66] = 2;
  dir.write("seven.lbm", "FORM\0\0\0");
  dir.write("past.lbm", form("ILBM" + bmhd).substr(0, 20));
  dir.write("list.lbm", chunk("LIST", "ILBM" + form("ILBM" + bmhd)));
  dir.write("body.lbm", form("ILBM" + bmhd + chunk("BODY", std::string(6, '\0'))));
  dir.write("dpan.lbm", form("ILBM" + bmhd + chunk("DPAN", std::string(8, '\0'))));
  dir.write("bmhd.lbm", form("ILBM" + chunk("BMHD", std::string(8, '\0'))));
  dir.write("v3.pcx", v3 + std::string(4, '\x01'));
  const struct {
    std::vector<std::string> args;
    std::string report;
    std::vector<std::string> options;
  } cases[] = {
      {{"seven.lbm"}, "Not an IFF file \"c:\\seven.lbm\""},
      {{"past.lbm"}, "Mangled IFF file \"c:\\past.lbm\""},
      {{"list.lbm"}, "Bad IFF Form \"c:\\list.lbm\""},
      {{"body.lbm"}, "Bad IFF Form \"c:\\body.lbm\""},
      {{"bmhd.lbm"}, "Short IFF chunk \"c:\\bmhd.lbm\""},
      {{"deep.lbm"}, "Internal error while reading \"c:\\deep.lbm\""},
      {{"dpan.lbm"}, "Player doesn't support DPaint animation in pictures \"c:\\dpan.lbm\""},
      {{"v3.pcx"}, " \"c:\\v3.pcx\""},
      {{"true.pcx"}, " \"c:\\true.pcx\""},
      {{"gone.pcx"}, "Can't find file \"c:\\gone.pcx\""},
      {{"deep.lbm"}, "Disk error while reading file \"c:\\deep.lbm\"", {"--fail-disk=read:DEEP.LBM"}},
  };
  for (const auto& c : cases) {
    const PcRun run = animplay(dir, "", c.args, c.options);
    EXPECT_EQ(run.exit_code, 0) << c.args[0];
    EXPECT_NE(run.out.find(c.report + "\r\n"), std::string::npos) << c.args[0] << ": " << run.out;
    EXPECT_EQ(time_in_graphics(dir) >= 0, true) << "graphics were left before the report";
  }
}

TEST(StillsE2e, DisplayTimeHomeAndKeys) {
  ScratchDir dir("stills-time");
  write_ppm(dir, "pic.ppm", pattern(320, 200, 16));
  ASSERT_EQ(run_tool(dir, "ppmtoilbm pic.ppm > pic.lbm"), 0);
  // Shown for its display time, then the list is done.
  // (The tape waits longer than the picture, or the launcher would end a program that waits.)
  PcRun run = animplay(dir, "wait:10s\n", {"-time", "2", "pic.lbm"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_GE(time_in_graphics(dir), 1900);
  EXPECT_LE(time_in_graphics(dir), 2300);
  // Home shows it again from the start of its display time.
  run = animplay(dir, "wait:1500ms Home wait:10s\n", {"-time", "2", "pic.lbm"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_GE(time_in_graphics(dir), 3400);
  EXPECT_LE(time_in_graphics(dir), 3800);
  // Endless loops: shown until a key, however long that takes.
  run = animplay(dir, "wait:20s shot:late.png Esc\n", {"-loops", "pic.lbm"});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_GE(time_in_graphics(dir), 20000);
  const Snapshot late = read_png(dir.file("late.png"));
  ASSERT_TRUE(late.ok);
  EXPECT_EQ(late.width, 320) << "still in the picture's mode";
}

TEST(StillsE2e, TheDiskPlayListMixesTheIntroWithOurPictures) {
  ScratchDir dir("stills-disk");
  for (const char* name : {"SGZ30.exe", "csillag.lbm", "bolygo.pcx", "vetites.scr"}) {
    std::filesystem::copy_file(bh_test::disk_dir() + "/" + name, dir.file(name));
  }
  dir.link_program("SGZ32.exe", "animplay");
  // Into the intro, on to the ILBM and a look at it a moment later, on to the PCX, then the intro
  // again (the list repeats until Esc).
  const std::string tape =
      "wait:500ms shot:intro.png x\n"
      "shot:ring1.png wait:300ms shot:ring2.png x\n"
      "shot:planet.png x\n"
      "wait:500ms shot:again.png Esc\n";
  const PcRun run = bh_test::run_headless(dir, tape, {"SGZ32", "@vetites.scr"});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const Snapshot intro = read_png(dir.file("intro.png")), ring1 = read_png(dir.file("ring1.png")),
                 ring2 = read_png(dir.file("ring2.png")), planet = read_png(dir.file("planet.png")),
                 again = read_png(dir.file("again.png"));
  ASSERT_TRUE(intro.ok && ring1.ok && ring2.ok && planet.ok && again.ok);
  // The list starts again with the intro: it cycles and moves, but is nearer the intro than either
  // picture.
  const auto alike = [](const Snapshot& a, const Snapshot& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] == b.pixels[i];
    return n;
  };
  EXPECT_GT(alike(again, intro), 2 * std::max(alike(again, ring1), alike(again, planet)));

  // The PCX as Pillow decodes it.
  ASSERT_EQ(run_tool(dir,
                     "/usr/bin/python3 -c \"from PIL import Image; "
                     "Image.open('bolygo.pcx').convert('RGB').save('bolygo.ppm')\""),
            0);
  const Indexed pillow = read_ppm(dir.file("bolygo.ppm"));
  int differ = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) differ += !(planet.at(x, y) == shown(pillow.colours[y * 320 + x]));
  }
  EXPECT_EQ(differ, 0);

  // The ILBM as netpbm decodes it, but for the colours that cycle, which move between the looks.
  ASSERT_EQ(run_tool(dir, "ilbmtoppm csillag.lbm > csillag.ppm"), 0);
  const Indexed netpbm = read_ppm(dir.file("csillag.ppm"));
  const std::string lbm = dir.read("csillag.lbm");
  const std::size_t cmap = lbm.find("CMAP") + 8;
  std::set<std::tuple<int, int, int>> cycling;
  for (int i = 16; i < 80; ++i) {
    const Rgb c = shown({static_cast<uint8_t>(lbm[cmap + i * 3]), static_cast<uint8_t>(lbm[cmap + i * 3 + 1]),
                         static_cast<uint8_t>(lbm[cmap + i * 3 + 2])});
    cycling.insert({c.r, c.g, c.b});
  }
  int fixed = 0, moving = 0, wrong = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const Rgb want = shown(netpbm.colours[y * 320 + x]);
      if (cycling.count({want.r, want.g, want.b})) {
        moving += !(ring1.at(x, y) == ring2.at(x, y));
      } else {
        ++fixed;
        wrong += !(ring1.at(x, y) == want) + !(ring2.at(x, y) == want);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(fixed, 20000);
  EXPECT_GT(moving, 5000) << "the rings move by colour cycling";
}

// Big-endian IFF pieces for the crafted pictures.
std::string be(uint32_t v, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}
std::string iff_chunk(const std::string& id, const std::string& data) {
  return id + be(static_cast<uint32_t>(data.size()), 4) + data +
         (data.size() & 1 ? std::string(1, '\0') : "");
}

// Stripes of ten pixels: entries 16..23 cycling upwards every tick, 32..39 downwards every tick,
// 48..55 upwards every fourth tick (CRNG rate 1229 is 4096 steps).
std::string cycling_stripes() {
  std::string row(320, '\0');
  for (int s = 0; s < 8; ++s) {
    for (int x = 0; x < 10; ++x) {
      row[s * 10 + x] = static_cast<char>(16 + s);
      row[100 + s * 10 + x] = static_cast<char>(32 + s);
      row[200 + s * 10 + x] = static_cast<char>(48 + s);
    }
  }
  std::string planes;
  for (int k = 0; k < 8; ++k) {
    std::string plane(40, '\0');
    for (int x = 0; x < 320; ++x) {
      if ((static_cast<uint8_t>(row[x]) >> k) & 1)
        plane[x / 8] = static_cast<char>(plane[x / 8] | (0x80 >> (x % 8)));
    }
    planes += plane;
  }
  std::string body;
  for (int y = 0; y < 200; ++y) body += planes;
  std::string cmap;
  for (int i = 0; i < 256; ++i) {
    cmap += {static_cast<char>(i * 4), static_cast<char>(255 - i * 3), static_cast<char>(i * 13)};
  }
  const std::string bmhd = be(320, 2) + be(200, 2) + be(0, 4) + std::string("\x08\0\0\0", 4) + be(0, 2) +
                           "\x0a\x0b" + be(320, 2) + be(200, 2);
  const auto crng = [](int rate, int flags, int low, int high) {
    return iff_chunk("CRNG", be(0, 2) + be(rate, 2) + be(flags, 2) + be(low, 1) + be(high, 1));
  };
  return iff_chunk("FORM", "ILBM" + iff_chunk("BMHD", bmhd) + iff_chunk("CMAP", cmap) +
                               crng(16384, 1, 16, 23) + crng(16384, 3, 32, 39) + crng(1229, 1, 48, 55) +
                               iff_chunk("BODY", body));
}

// Every picture the display showed a retrace of, one a tick while colours cycle: stripes move one
// place upwards or downwards from one to the next, the slow ones every fourth.
TEST(StillsE2e, ColourCyclingStepsOncePerTick) {
  ScratchDir dir("stills-cycling");
  dir.write("cycle.lbm", cycling_stripes());
  std::filesystem::create_directories(dir.file("frames"));
  const PcRun run =
      animplay(dir, "wait:10s\n", {"-time", "3", "cycle.lbm"}, {"--frames=" + dir.file("frames")});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  std::vector<std::array<Rgb, 24>> shown_stripes;
  for (int n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame_%05d.png", n);
    if (!std::filesystem::exists(dir.file(name))) break;
    const Snapshot shot = read_png(dir.file(name));
    ASSERT_TRUE(shot.ok) << name;
    if (shot.width != 320 || shot.at(5, 100) == Rgb{}) continue;  // the text screen, the black one
    std::array<Rgb, 24> stripes;
    for (int s = 0; s < 24; ++s) stripes[s] = shot.at((s / 8) * 100 + (s % 8) * 10 + 5, 100);
    shown_stripes.push_back(stripes);
  }
  // Three seconds are 54 or 55 ticks of 18.2 a second.
  ASSERT_GE(shown_stripes.size(), 54u);
  ASSERT_LE(shown_stripes.size(), 57u);
  std::vector<std::size_t> slow_steps;
  for (std::size_t f = 1; f < shown_stripes.size(); ++f) {
    const auto& was = shown_stripes[f - 1];
    const auto& now = shown_stripes[f];
    bool slow_moved = false;
    for (int s = 0; s < 8; ++s) {
      EXPECT_EQ(now[s], was[(s + 7) % 8]) << "upwards, frame " << f << " stripe " << s;
      EXPECT_EQ(now[8 + s], was[8 + (s + 1) % 8]) << "downwards, frame " << f << " stripe " << s;
      slow_moved |= !(now[16 + s] == was[16 + s]);
    }
    if (slow_moved) {
      for (int s = 0; s < 8; ++s)
        EXPECT_EQ(now[16 + s], was[16 + (s + 7) % 8]) << "every fourth, frame " << f;
      slow_steps.push_back(f);
    }
  }
  ASSERT_GE(slow_steps.size(), 12u);
  for (std::size_t i = 1; i < slow_steps.size(); ++i) EXPECT_EQ(slow_steps[i] - slow_steps[i - 1], 4u);
}

}  // namespace
