// SPDX-License-Identifier: MIT
// Saving the shown picture as a person does it, in every mode of the mode table, through the
// launcher with key tapes; the files read back by independent readers (Pillow, netpbm, giflib,
// ImageMagick) and compared with the picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/gifview/picture_check.h"
#include "tests/support/gif_pictures.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// ---- Test pictures, written with the viewer's own GIF writer.

constexpr bh_test::Bands kBands{11, 7, 23};

void write_picture(const std::string& path, int w, int h, int colours) {
  const auto file = bh_test::band_picture(w, h, colours, kBands, 16384);
  ASSERT_TRUE(file.has_value());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file->data()), file->size());
}

// ---- The independent readers.

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  bool ok = false;
};

// A binary PPM (P6, maxval 255) as the readers write it.
Image read_ppm(const std::string& path) {
  Image im;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> im.width >> im.height >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255 || im.width <= 0 || im.height <= 0) return im;
  std::vector<char> bytes(static_cast<std::size_t>(im.width) * im.height * 3);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!in) return im;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    im.pixels.push_back({uint8_t(bytes[i]), uint8_t(bytes[i + 1]), uint8_t(bytes[i + 2])});
  }
  im.ok = true;
  return im;
}

bool run(const std::string& command) {
  return std::system((command + " 2>/dev/null").c_str()) == 0;
}

std::string python_with_pillow() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (run(std::string(python) + " -c 'import PIL'")) return python;
  }
  return "";
}

std::string imagemagick() {
  return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
}

// The file through one reader as RGB, or why not.
enum class Reader { pillow, netpbm, imagemagick };

Image read_with(Reader reader, const std::string& file, std::string& missing) {
  const std::string out = file + ".ppm";
  std::string command;
  if (reader == Reader::pillow) {
    const std::string python = python_with_pillow();
    if (python.empty()) {
      missing = "Pillow (python3-pil)";
      return {};
    }
    command = python +
              " -c 'import sys; from PIL import Image; "
              "Image.open(sys.argv[1]).convert(\"RGB\").save(sys.argv[2], \"PPM\")' " +
              file + " " + out;
  } else if (reader == Reader::netpbm) {
    if (!run("command -v pcxtoppm >/dev/null")) {
      missing = "pcxtoppm (netpbm)";
      return {};
    }
    command = "pcxtoppm " + file + " > " + out;
  } else {
    if (!run(imagemagick() + " -version >/dev/null")) {
      missing = "convert (imagemagick)";
      return {};
    }
    command = imagemagick() + " " + file + " ppm:" + out;
  }
  if (!run(command)) return {};
  return read_ppm(out);
}

// Pixels of the region that differ from the picture; the first lines may be skipped (the texts of
// an earlier save stay on the screen and go into the next file).
int differences(const Image& im, const GifPicture& gif, int w, int h, int from_line) {
  int n = 0;
  for (int y = from_line; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb want = gif.colours[gif.index[static_cast<std::size_t>(y) * gif.width + x]];
      if (!(im.pixels[static_cast<std::size_t>(y) * im.width + x] == want)) ++n;
    }
  }
  return n;
}

// ---- Every mode of the mode table.

struct ModeCase {
  const char* row;
  int w, h, colours;
  const char* mode_option = nullptr;  // a mode the adapter's BIOS does not list is named on the command line
};

class SaveEveryMode : public ::testing::TestWithParam<ModeCase> {};

constexpr int kTextLines = 6 * 16;  // the save texts' rows 0 to 5 in the tallest font

PcRun run_pixo(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
               const std::vector<std::string>& more = {}) {
  dir.write("tape", tape + "\n");
  std::vector<std::string> a = {"--display=none",           "--clock=virtual",
                                "--adapter=svga",           "--keys=" + dir.file("tape"),
                                "--log=" + dir.file("log"), "--timeout=600"};
  a.insert(a.end(), more.begin(), more.end());
  a.push_back(bh_test::bin_dir() + "/pixo");
  a.insert(a.end(), args.begin(), args.end());
  return bh_test::run_pc(a, dir.path());
}

int beeps(const ScratchDir& dir) {
  int n = 0;
  for (const std::string& e : bh_test::log_events(dir.read("log"))) n += e == "beep";
  return n;
}

// The readers that are not installed, named for the skip message.
std::string missing_readers() {
  std::string missing;
  if (python_with_pillow().empty()) missing += " Pillow (python3-pil)";
  if (!run("command -v pcxtoppm >/dev/null")) missing += " pcxtoppm (netpbm)";
  if (!run(imagemagick() + " -version >/dev/null")) missing += " convert (imagemagick)";
  return missing;
}

void expect_read_back(Reader reader, const std::string& file, const GifPicture& gif, int w, int h,
                      int from_line) {
  std::string missing;
  const Image im = read_with(reader, file, missing);
  ASSERT_TRUE(missing.empty()) << missing;
  ASSERT_TRUE(im.ok) << "the reader could not read " << file;
  ASSERT_GE(im.width, w);
  ASSERT_GE(im.height, h);
  EXPECT_EQ(differences(im, gif, w, h, from_line), 0) << file;
}

TEST_P(SaveEveryMode, FilesReadBackAsTheScreenShowsThePicture) {
  const std::string missing = missing_readers();
  if (!missing.empty()) GTEST_SKIP() << "not installed:" << missing << " (scripts/setup.sh installs them)";
  const ModeCase& c = GetParam();
  ScratchDir dir(std::string("pixo-save-") + c.row);
  write_picture(dir.file("P.IMG"), c.w, c.h, c.colours);
  const GifPicture gif = read_gif(dir.file("P.IMG"));
  ASSERT_TRUE(gif.ok);
  const bool sixteen = c.colours == 16;
  // 16 colours: PCX at full size, GIF, the cut (at most 640x350), EGA Paint. 256 colours: the
  // 16-colour writers only ring the bell; GIF and Pictor work.
  const std::string tape = sixteen ? "l z shot:z.png g shot:g.png s c shot:c.png r shot:r.png Enter"
                                   : "z r h c g shot:g.png p shot:p.png Enter";
  std::vector<std::string> args = {std::string("/L") + c.row, "P.IMG"};
  if (c.mode_option) args.insert(args.begin(), c.mode_option);
  const PcRun r = run_pixo(dir, tape, args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (sixteen) {
    expect_read_back(Reader::pillow, dir.file("P.PCX"), gif, c.w, c.h, 0);
    expect_read_back(Reader::netpbm, dir.file("P.PCX"), gif, c.w, c.h, 0);
    expect_read_back(Reader::pillow, dir.file("P.GIF"), gif, c.w, c.h, kTextLines);
    expect_read_back(Reader::imagemagick, dir.file("P.CUT"), gif, 640, 350, kTextLines);
    EXPECT_EQ(fs::file_size(dir.file("P.SCR")), 112016u);
    EXPECT_EQ(fs::file_size(dir.file("P.PAL")), 512u);
  } else {
    EXPECT_EQ(beeps(dir), 4);
    EXPECT_FALSE(fs::exists(dir.file("P.PCX")) || fs::exists(dir.file("P.SCR")) ||
                 fs::exists(dir.file("P.CUT")) || fs::exists(dir.file("P.PAL")));
    expect_read_back(Reader::pillow, dir.file("P.GIF"), gif, c.w, c.h, 0);
    EXPECT_GT(fs::file_size(dir.file("P.PIC")), 17u + 768);
  }
  // giflib too, as the viewer's own decoder would be no witness.
  const GifPicture saved = read_gif(dir.file("P.GIF"));
  ASSERT_TRUE(saved.ok);
  int differ = 0;
  for (int y = sixteen ? kTextLines : 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * c.w + x;
      differ += !(saved.colours[saved.index[at]] == gif.colours[gif.index[at]]);
    }
  }
  EXPECT_EQ(differ, 0);
  // The picture is restored under the texts: below them the screen still shows it.
  const Snapshot last = read_png(dir.file(sixteen ? "r.png" : "p.png"));
  ASSERT_TRUE(last.ok);
  int changed = 0;
  for (int y = kTextLines; y < std::min(c.h, last.height); ++y) {
    for (int x = 0; x < std::min(c.w, last.width); ++x) {
      Rgb want = gif.colours[gif.index[static_cast<std::size_t>(y) * c.w + x]];
      want = {dac_shown(want.r), dac_shown(want.g), dac_shown(want.b)};
      changed += !(last.at(x, y) == want);
    }
  }
  EXPECT_EQ(changed, 0);
}

INSTANTIATE_TEST_SUITE_P(
    ModeTable, SaveEveryMode,
    ::testing::Values(ModeCase{"VGA200", 320, 200, 256}, ModeCase{"VGA350", 640, 350, 256},
                      ModeCase{"VGA400", 640, 400, 256, "/VGA400,0X5E"}, ModeCase{"VGA480", 640, 480, 256},
                      ModeCase{"VGA512", 720, 512, 256, "/VGA512,0X2F"}, ModeCase{"VGA600", 800, 600, 256},
                      ModeCase{"EGA350", 640, 350, 16}, ModeCase{"EGA480", 640, 480, 16},
                      ModeCase{"EGA600", 800, 600, 16}, ModeCase{"EGA720", 960, 720, 16, "/EGA720,0X36"},
                      ModeCase{"EGA768", 1024, 768, 16}),
    [](const auto& info) { return std::string(info.param.row); });

TEST(SaveOnAFullDisk, MessageThenTheNextKeyIsTaken) {
  ScratchDir dir("pixo-save-full");
  write_picture(dir.file("P.IMG"), 640, 350, 16);
  // The swallowed key after the message is "x"; Enter then ends the picture as usual.
  const PcRun r =
      run_pixo(dir, "z shot:full.png x Enter", {"P.IMG"}, {"--adapter=ega", "--fail-disk=full:30000"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.file("P.PCX")));
  // The picture below the message rows is untouched.
  const GifPicture gif = read_gif(dir.file("P.IMG"));
  const Snapshot shot = read_png(dir.file("full.png"));
  ASSERT_TRUE(shot.ok && gif.ok);
  int changed = 0;
  for (int y = 6 * 14; y < 350; ++y) {
    for (int x = 0; x < 640; ++x) changed += !(shot.at(x, y) == gif.colours[gif.index[y * 640 + x]]);
  }
  EXPECT_EQ(changed, 0);
}

}  // namespace
