// SPDX-License-Identifier: MIT
// A person's pictures of today shown by the viewer: each PNG, JPEG and GIF89a named on the command
// line is handed over as a GIF87a the host made, shown exactly as that GIF is shown; the person's
// files are never written; a GIF87a goes over as it is; a broken picture stops the launcher
// with its reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;

std::string python_with_pillow() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    if (std::system((std::string(python) + " -c 'import PIL' 2>/dev/null").c_str()) == 0) return python;
  }
  return "";
}

// The fixtures in a folder of the person's: made once for the whole run.
const std::string& pictures_made() {
  static ScratchDir* folder = [] {
    auto* dir = new ScratchDir("today-pictures");
    const std::string python = python_with_pillow();
    if (!python.empty()) {
      const PcRun made = bh_test::run_program(
          python, {bh_test::source_dir() + "/tests/pictures/make_pictures.py", dir->path() + "/mine"},
          dir->path());
      EXPECT_EQ(made.exit_code, 0) << made.err;
    }
    return dir;
  }();
  static const std::string path = folder->path() + "/mine";
  return path;
}

#define NEED_PICTURES()                                                                        \
  if (python_with_pillow().empty()) GTEST_SKIP() << "Pillow (python3-pil) makes the fixtures"; \
  const std::string mine = pictures_made()

// Every file of a folder with its bytes: what the person has.
std::map<std::string, std::string> folder_bytes(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

// pixo under the launcher on `file`, the screen taken once the picture is up.
PcRun view(const ScratchDir& dir, const std::string& file, const std::vector<std::string>& more = {}) {
  dir.write("tape", "shot:" + dir.file("shown.png") + " Enter\n");
  std::vector<std::string> args = {"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"),
                                   "--log=" + dir.file("log"), "--timeout=600"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(bh_test::bin_dir() + "/pixo");
  args.push_back(file);
  return bh_test::run_pc(args, dir.path());
}

// The GIF87a the host makes of a picture, made by the same code (the picture_gif tool).
void make_gif(const std::string& from, const std::string& to, bool dither = false) {
  std::vector<std::string> args = {from, to};
  if (dither) args.push_back("--dither");
  const PcRun made = bh_test::run_program(bh_test::bin_dir() + "/picture_gif", args, "/");
  ASSERT_EQ(made.exit_code, 0) << made.err;
}

std::string head_of(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  return bytes.substr(0, static_cast<std::size_t>(in.gcount()));
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Picture {
  std::string file;
  std::string what;  // what the launcher says it was
  int width, height;
  bool exact;  // 256 colours or fewer: every pixel as the picture has it
};

class TodayPicture : public ::testing::TestWithParam<Picture> {};

TEST_P(TodayPicture, ShownAsTheGifTheHostMakes) {
  NEED_PICTURES();
  const Picture& p = GetParam();
  const auto before = folder_bytes(mine);
  ScratchDir dir("today-" + p.file);
  const PcRun run = view(dir, mine + "/" + p.file);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // The folder becomes drive D:, the picture the GIF under its short name.
  const std::string base = p.file.substr(0, p.file.find('.'));
  const std::string message_start = p.file + " is shown as D:\\";
  ASSERT_NE(run.err.find(message_start), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(".GIF: " + p.what), std::string::npos) << run.err;
  const Snapshot shown = read_png(dir.file("shown.png"));
  ASSERT_TRUE(shown.ok);

  // The same picture as the GIF the host made, given to the viewer as a GIF87a of its own.
  make_gif(mine + "/" + p.file, dir.file("made.gif"));
  EXPECT_EQ(head_of(dir.file("made.gif"), 6), "GIF87a");
  ScratchDir again("today-made-" + p.file);
  std::filesystem::copy_file(dir.file("made.gif"), again.file("made.gif"));
  ASSERT_EQ(view(again, "made.gif").exit_code, 0);
  const Snapshot from_gif = read_png(again.file("shown.png"));
  ASSERT_TRUE(from_gif.ok);
  ASSERT_EQ(shown.width, from_gif.width);
  ASSERT_EQ(shown.height, from_gif.height);
  EXPECT_TRUE(shown.pixels == from_gif.pixels) << "the screens differ";

  // giflib reads the GIF, of the picture's own size as it is to be seen, and the screen is it.
  const GifPicture gif = read_gif(dir.file("made.gif"));
  ASSERT_TRUE(gif.ok);
  EXPECT_EQ(gif.width, p.width);
  EXPECT_EQ(gif.height, p.height);
  EXPECT_LE(gif.colours.size(), 256u);
  EXPECT_EQ(compare_screen(gif, shown, "256"), 0);
  // Its colours: exactly the picture's (over black, turned, the first frame) when it has few, and
  // near them when they were chosen.
  const std::string want = read_bytes(mine + "/" + p.file + ".rgb");
  ASSERT_EQ(want.size(), 3u * static_cast<std::size_t>(p.width * p.height));
  double squared = 0;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < gif.index.size(); ++i) {
    const Rgb c = gif.colours[gif.index[i]];
    const uint8_t got[3] = {c.r, c.g, c.b};
    for (std::size_t a = 0; a < 3; ++a) {
      const double d = double(got[a]) - double(static_cast<uint8_t>(want[3 * i + a]));
      squared += d * d;
      if (d != 0) ++differing;
    }
  }
  if (p.exact) {
    EXPECT_EQ(differing, 0u);
  } else {
    // The gradient of 3072 colours in 256: 14.8 (ImageMagick's -colors 256 gives 20.2).
    EXPECT_LT(squared / static_cast<double>(want.size()), 16.0);
  }
  // Pillow reads it too.
  const PcRun pillow = bh_test::run_program(
      python_with_pillow(),
      {"-c",
       "import sys; from PIL import Image; i = Image.open(sys.argv[1]); i.load(); print(i.format, *i.size)",
       dir.file("made.gif")},
      "/");
  EXPECT_EQ(pillow.out, "GIF " + std::to_string(p.width) + " " + std::to_string(p.height) + "\n")
      << pillow.err;
  // The person's folder is as it was: nothing written, nothing added.
  EXPECT_TRUE(folder_bytes(mine) == before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TodayPicture,
                         ::testing::Values(Picture{"holiday-photo.png", "a PNG in 256 colours", 64, 48,
                                                   false},
                                           Picture{"few-colours.png", "a PNG in 5 colours", 40, 30, true},
                                           Picture{"camera-shot.jpg", "a JPEG in ", 32, 48, false},
                                           Picture{"web-sticker.gif", "a GIF89a in 2 colours", 30, 20, true},
                                           Picture{"dancing.gif", "a GIF89a in 2 colours", 24, 16, true}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

TEST(TodayPictures, TheDriveShowsTheGifBesideThePersonsOtherFiles) {
  NEED_PICTURES();
  ScratchDir dir("today-dir");
  const PcRun run = bh_test::run_pc({"--display=none", "--clock=virtual", "--timeout=600", "command.com",
                                     "/c", "dir", mine + "/", mine + "/holiday-photo.png"},
                                    dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("HOLIDA~1 GIF"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("HOLIDA~1 PNG"), std::string::npos) << run.out;
  // Every other file of the folder is there as it is, the other pictures too.
  for (const char* entry : {"FEW-CO~1 PNG", "CAMERA~1 JPG", "OLD-PI~1 GIF", "DANCING  GIF"}) {
    EXPECT_NE(run.out.find(entry), std::string::npos) << entry << "\n" << run.out;
  }
  // The size listed is the GIF's.
  ScratchDir made("today-dir-made");
  make_gif(mine + "/holiday-photo.png", made.file("made.gif"));
  const std::string size = std::to_string(std::filesystem::file_size(made.file("made.gif")));
  const std::size_t line = run.out.find("HOLIDA~1 GIF");
  ASSERT_NE(line, std::string::npos);
  EXPECT_NE(run.out.substr(line, 40).find(" " + size + " "), std::string::npos) << run.out.substr(line, 40);
}

TEST(TodayPictures, TheDriveHoldsTheGifTheToolMakesAndTheGif87aAsItIs) {
  NEED_PICTURES();
  // DOS copies both off the drive: the converted picture is the tool's GIF byte for byte, the
  // GIF87a the person's file itself.
  ScratchDir dir("today-copy");
  for (const auto& [file, copy] :
       {std::pair{"holiday-photo.png", "made.gif"}, std::pair{"old-picture.gif", "old.gif"}}) {
    const PcRun run = bh_test::run_pc({"--display=none", "--clock=virtual", "--timeout=600", "command.com",
                                       "/c", "copy", mine + "/" + file, copy},
                                      dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  }
  make_gif(mine + "/holiday-photo.png", dir.file("tool.gif"));
  EXPECT_EQ(read_bytes(dir.file("MADE.GIF")), read_bytes(dir.file("tool.gif")));
  EXPECT_EQ(read_bytes(dir.file("OLD.GIF")), read_bytes(mine + "/old-picture.gif"));
}

TEST(TodayPictures, AGif87aGoesOverAsItIs) {
  NEED_PICTURES();
  ScratchDir dir("today-old");
  const PcRun run = view(dir, mine + "/old-picture.gif");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err.find("is shown as"), std::string::npos) << run.err;
  const GifPicture gif = read_gif(mine + "/old-picture.gif");
  ASSERT_TRUE(gif.ok);
  const Snapshot shown = read_png(dir.file("shown.png"));
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(compare_screen(gif, shown, "256"), 0);
  // The drive lists the file at its own size.
  const PcRun listed = bh_test::run_pc({"--display=none", "--clock=virtual", "--timeout=600", "command.com",
                                        "/c", "dir", mine + "/old-picture.gif"},
                                       dir.path());
  const std::string size = std::to_string(std::filesystem::file_size(mine + "/old-picture.gif"));
  EXPECT_NE(listed.out.find("OLD-PI~1 GIF"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find(" " + size + " "), std::string::npos) << listed.out;
}

TEST(TodayPictures, ConvertNoHandsThePictureOverAsItIs) {
  NEED_PICTURES();
  ScratchDir dir("today-no");
  dir.write("tape", "idle text:" + dir.file("end.txt") + " Enter\n");
  const PcRun run =
      bh_test::run_pc({"--display=none", "--clock=virtual", "--keys=" + dir.file("tape"), "--timeout=600",
                       "--convert=no", bh_test::bin_dir() + "/pixo", mine + "/holiday-photo.png"},
                      dir.path());
  EXPECT_EQ(run.err.find("is shown as"), std::string::npos) << run.err;
  const std::string said = run.out + dir.read("end.txt");
  EXPECT_NE(said.find("D:\\HOLIDA~1.PNG"), std::string::npos) << said;
  EXPECT_NE(said.find("is not a valid GIF file"), std::string::npos) << said;
}

TEST(TodayPictures, DitherSpreadsTheErrorAndIsShownAsItsGif) {
  NEED_PICTURES();
  ScratchDir dir("today-dither");
  const PcRun run = view(dir, mine + "/holiday-photo.png", {"--convert=dither"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  make_gif(mine + "/holiday-photo.png", dir.file("dithered.gif"), true);
  make_gif(mine + "/holiday-photo.png", dir.file("nearest.gif"), false);
  const GifPicture dithered = read_gif(dir.file("dithered.gif"));
  const GifPicture nearest = read_gif(dir.file("nearest.gif"));
  ASSERT_TRUE(dithered.ok && nearest.ok);
  EXPECT_NE(dithered.index, nearest.index);
  const Snapshot shown = read_png(dir.file("shown.png"));
  ASSERT_TRUE(shown.ok);
  EXPECT_EQ(compare_screen(dithered, shown, "256"), 0);
}

struct Broken {
  std::string file, reason;
};

class BrokenPicture : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenPicture, StopsTheLauncherWithItsReasonAndMapsNothing) {
  NEED_PICTURES();
  const Broken& b = GetParam();
  ScratchDir dir("today-broken");
  const PcRun run = view(dir, mine + "/" + b.file);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "pc: " + b.file + " is not a readable " + b.reason + "\n");
  EXPECT_EQ(dir.read("log").find("drive D:"), std::string::npos) << dir.read("log");
  EXPECT_EQ(dir.read("log").find("exec"), std::string::npos) << dir.read("log");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenPicture,
                         ::testing::Values(Broken{"broken-photo.png", "PNG: read beyond end of data"},
                                           Broken{"broken-shot.jpg", "JPEG: Premature end of JPEG file"}),
                         [](const auto& info) {
                           return info.param.file.substr(0, info.param.file.find('.')) == "broken-photo"
                                      ? std::string("png")
                                      : std::string("jpeg");
                         });

}  // namespace
