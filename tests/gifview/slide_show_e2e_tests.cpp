// SPDX-License-Identifier: MIT
// pixo's script slide shows in virtual time, the issue's scripts, and host file names given on the
// Linux command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/gifview/picture_check.h"
#include "tests/support/run_pc.h"

namespace {

using bh_test::PcRun;
using bh_test::ScratchDir;
using namespace gifview_e2e;

PcRun pixo(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& args,
           const std::string& adapter = "svga") {
  std::vector<std::string> command = {bh_test::bin_dir() + "/pixo"};
  command.insert(command.end(), args.begin(), args.end());
  return bh_test::run_headless(dir, tape + "\n", command, {"--adapter=" + adapter, "--timeout=600"});
}

void copy_in(const ScratchDir& dir, const std::string& disk_name, const std::string& name) {
  std::filesystem::copy_file(bh_test::disk_dir() + "/" + disk_name, dir.file(name),
                             std::filesystem::copy_options::overwrite_existing);
}

struct Timed {
  long ms;
  std::string event;
};

// The mode changes of the log with their times, and the time of the first key (-1: none).
std::vector<Timed> shows(const ScratchDir& dir, long* key = nullptr) {
  std::vector<Timed> out;
  if (key) *key = -1;
  for (const std::string& line : bh_test::lines_of(dir.read("log"))) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const long ms = std::stol(line.substr(0, blank));
    const std::string event = line.substr(blank + 1);
    if (event.rfind("mode ", 0) == 0) out.push_back({ms, event.substr(5)});
    if (key && *key < 0 && event.rfind("key ", 0) == 0) *key = ms;
  }
  return out;
}

// The pictures of a show: the modes after the first text mode and before the last ones.
std::vector<Timed> pictures_of(const std::vector<Timed>& modes) {
  std::size_t end = modes.size();
  while (end > 1 && modes[end - 1].event == "3") --end;
  return std::vector<Timed>(modes.begin() + 1, modes.begin() + static_cast<long>(end));
}

// Two pictures told apart by their mode: PIC1 320x200 (13h), PIC2 640x480 (2Eh).
void two_pictures(const ScratchDir& dir) {
  copy_in(dir, "sgz36.exe", "PIC1.GIF");
  copy_in(dir, "sgz40.exe", "PIC2.GIF");
}

TEST(SlideShow, TwoPicturesAlternateUntilAKeyAndTheNextIsStillShown) {
  ScratchDir dir("slides-two");
  two_pictures(dir);
  dir.write("SHOW.SLD", "PIC1\r\nD 3\r\nPIC2.GIF\r\n");
  const PcRun run = pixo(dir, "wait:4500ms shot:second.png wait:6s x", {"@show"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  long key = 0;
  const std::vector<Timed> modes = shows(dir, &key);
  // Text mode at the start; then the pictures; text mode at the end.
  ASSERT_GE(modes.size(), 6u);
  EXPECT_EQ(modes.front().event, "3");
  EXPECT_EQ(modes.back().event, "3");
  const std::vector<Timed> pictures = pictures_of(modes);
  ASSERT_GE(pictures.size(), 4u);
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].event, i % 2 ? "2E" : "13") << i;
    if (i > 0) {
      EXPECT_GE(pictures[i].ms - pictures[i - 1].ms, 3000) << i;
      EXPECT_LT(pictures[i].ms - pictures[i - 1].ms, 3300) << i;
    }
  }
  // The key came while a picture was waiting in the buffer: that one was still shown, then the end.
  EXPECT_LT(pictures[pictures.size() - 2].ms, key);
  EXPECT_GE(pictures.back().ms, key);
  EXPECT_EQ(modes.back().ms, pictures.back().ms);
  EXPECT_EQ(compare_screen(read_gif(dir.file("PIC2.GIF")), read_png(dir.file("second.png")), "256"), 0);
  EXPECT_TRUE(run.out.find("Loading Picture ...") != std::string::npos);
}

TEST(SlideShow, AScriptWrittenOnLinuxEndsItsLinesWithLf) {
  ScratchDir dir("slides-lf");
  two_pictures(dir);
  dir.write("SHOW.SLD", "PIC1\nD 1\nPIC2.GIF\n");
  const PcRun run = pixo(dir, "wait:3500ms x", {"@show"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.find("is not a valid GIF file"), std::string::npos) << run.out;
  const std::vector<Timed> pictures = pictures_of(shows(dir, nullptr));
  ASSERT_GE(pictures.size(), 3u);
  for (std::size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].event, i % 2 ? "2E" : "13") << i;
}

TEST(SlideShow, TimesOfOneSecondAndOnePictureShownAgain) {
  for (const char* script : {"PIC1\r\nD 0\r\n", "PIC1\r\nD\t\r\n", "D 9\r\nPIC1\r\nd 1\r\n"}) {
    ScratchDir dir("slides-one");
    two_pictures(dir);
    dir.write("ONE.SLD", script);
    const PcRun run = pixo(dir, "wait:3500ms x", {"@ONE.SLD"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Timed> modes = shows(dir);
    const std::vector<Timed> pictures = pictures_of(modes);
    ASSERT_GE(pictures.size(), 4u) << script;
    for (std::size_t i = 1; i < pictures.size(); ++i) {
      EXPECT_EQ(pictures[i].event, "13");
      EXPECT_GE(pictures[i].ms - pictures[i - 1].ms, 1000) << script;
      EXPECT_LT(pictures[i].ms - pictures[i - 1].ms, 1200) << script;
    }
  }
}

TEST(SlideShow, AScriptWithoutPicturesEndsAtOnce) {
  ScratchDir dir("slides-empty");
  dir.write("NONE.SLD", "D 4\r\n\r\n");
  PcRun run = pixo(dir, "", {"@none"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(pictures_of(shows(dir)).empty());
  // On an EGA the show sets its mode first.
  run = pixo(dir, "", {"@none"}, "ega");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> modes;
  for (const Timed& t : shows(dir)) modes.push_back(t.event);
  EXPECT_EQ(modes, (std::vector<std::string>{"3", "10", "3", "3"}));
}

TEST(SlideShow, TextAfterTheCutOrTheEndMarkIsIgnored) {
  for (const std::string& script :
       {"PIC1\r\n" + std::string(5000, ' ') + "PIC2\r\n", std::string("PIC1\r\n\x1APIC2\r\n")}) {
    ScratchDir dir("slides-cut");
    two_pictures(dir);
    dir.write("CUT.SLD", script);
    const PcRun run = pixo(dir, "wait:12s x", {"@cut"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<Timed> modes = shows(dir);
    ASSERT_GE(modes.size(), 4u);
    for (const Timed& t : pictures_of(modes)) EXPECT_EQ(t.event, "13");  // PIC2 never
  }
}

TEST(SlideShow, FailuresEndTheShowWithTheirMessage) {
  ScratchDir dir("slides-fail");
  two_pictures(dir);
  PcRun run = pixo(dir, "", {"@nosuch"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Can't open NOSUCH.sld\r\n");
  dir.write("MISS.SLD", "PIC1\r\nMISSING\r\n");
  run = pixo(dir, "", {"@miss"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "MISSING.GIF\r\n is not a valid GIF file\r\n");
}

TEST(SlideShow, PicturesLargerThanTheModeGoThroughTheBuffer) {
  for (const char* adapter : {"svga", "ega"}) {
    ScratchDir dir("slides-large");
    copy_in(dir, "sgz48.exe", "TALL.GIF");   // 640 x 800
    copy_in(dir, "sgz44.exe", "LARGE.GIF");  // 1024 x 768
    dir.write("BIG.SLD", "D 3\r\nTALL\r\nLARGE\r\n");
    const PcRun run = pixo(dir, "wait:4500ms shot:large.png wait:3s shot:tall.png x", {"@big"}, adapter);
    ASSERT_EQ(run.exit_code, 0) << adapter << run.err;
    EXPECT_TRUE(run.out.find("Loading Picture ...") != std::string::npos) << adapter << run.out;
    const std::string kind = adapter == std::string("svga") ? "256" : "16";
    EXPECT_EQ(compare_screen(read_gif(dir.file("LARGE.GIF")), read_png(dir.file("large.png")), kind), 0)
        << adapter;
    EXPECT_EQ(compare_screen(read_gif(dir.file("TALL.GIF")), read_png(dir.file("tall.png")), kind), 0)
        << adapter;
  }
}

TEST(SlideShow, TheIssueScriptsNameThePicturesOfTheDisk) {
  const std::filesystem::path disk = bh_test::disk_dir();
  int scripts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(disk)) {
    if (entry.path().extension() != ".sld") continue;
    ++scripts;
    ScratchDir dir("slides-issue");
    for (const auto& file : std::filesystem::directory_iterator(disk)) {
      if (file.is_regular_file() && !std::filesystem::is_symlink(file.path())) {
        std::filesystem::copy_file(file.path(), dir.file(file.path().filename()));
      }
    }
    const std::string name = entry.path().stem().string();
    const PcRun run = pixo(dir, "wait:60s x", {"@" + name});
    ASSERT_EQ(run.exit_code, 0) << name << run.err;
    EXPECT_TRUE(run.out.find("Loading Picture ...") != std::string::npos) << name << run.out;
    EXPECT_GE(shows(dir).size(), 4u) << name;
  }
  EXPECT_GE(scripts, 2);
}

// ---- Host file names from the Linux shell.

TEST(HostNames, APictureAndAFolderOutsideTheDrives) {
  ScratchDir here("host-here");
  ScratchDir pictures("host-pictures");
  copy_in(pictures, "sgz40.exe", "holiday-photo.gif");
  copy_in(pictures, "sgz36.exe", "Beach Day.GIF");
  PcRun run = pixo(here, "shot:holiday.png Enter", {pictures.file("holiday-photo.gif")});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out.find("is not a valid"), std::string::npos) << run.out;
  EXPECT_EQ(
      compare_screen(read_gif(pictures.file("holiday-photo.gif")), read_png(here.file("holiday.png")), "256"),
      0);
  EXPECT_NE(here.read("log").find("start pixo D:\\HOLIDA~1.GIF"), std::string::npos) << here.read("log");

  run = pixo(here, "text:menu.txt Down Enter shot:holiday2.png Enter Esc", {pictures.path() + "/"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto rows = bh_test::lines_of(here.read("menu.txt"));
  EXPECT_EQ(rows.at(0).substr(33, 14), "D:\\*.GIF FILES");
  EXPECT_EQ(rows.at(2).substr(0, 17), "BEACHD~1.GIF  47K");
  EXPECT_EQ(rows.at(3).substr(0, 12), "HOLIDA~1.GIF");
  EXPECT_EQ(compare_screen(read_gif(pictures.file("holiday-photo.gif")), read_png(here.file("holiday2.png")),
                           "256"),
            0);
}

TEST(HostNames, TheProgramStartedDirectlyTakesThemToo) {
  ScratchDir here("host-direct");
  ScratchDir pictures("host-direct-pictures");
  copy_in(pictures, "sgz40.exe", "holiday-photo.gif");
  here.write("tape", "shot:" + here.file("direct.png") + " Enter\n");
  const std::string command =
      "cd '" + here.path() +
      "' && PC_OPTIONS='--display=none --clock=virtual --timeout=600 --keys=" + here.file("tape") + "' '" +
      bh_test::bin_dir() + "/pixo' '" + pictures.file("holiday-photo.gif") +
      "' > out.txt 2> err.txt < /dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << here.read("err.txt");
  EXPECT_EQ(here.read("out.txt").find("is not a valid"), std::string::npos);
  EXPECT_EQ(
      compare_screen(read_gif(pictures.file("holiday-photo.gif")), read_png(here.file("direct.png")), "256"),
      0);
}

}  // namespace
