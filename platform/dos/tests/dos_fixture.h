// SPDX-License-Identifier: MIT
// A machine with drive C: on a fresh temporary folder and a program entered on it, for tests of
// the DOS services through int 21h.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "tests/support/machine_fixture.h"

namespace pc::testing {

namespace fs = std::filesystem;

class DosMachine : public bh_test::InProcessMachine {
 protected:
  // The --fail-disk rule of the machine.
  virtual std::string fail_disk() const { return ""; }
  virtual unsigned memory_kb() const { return 560; }

  void SetUp() override {
    base = fs::temp_directory_path() / ("bh_dos_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base);
    root = base / "c";
    fs::create_directories(root);
    log_path = base / "events.log";
    InProcessMachine::SetUp();
    char name[] = "C:\\TEST.EXE";
    char* argv[] = {name, nullptr};
    dos_enter_program(1, argv);
  }

  void adjust_options(MachineOptions& options) override {
    options.drives = {{'C', root.string()}};
    options.log_file = log_path.string();
    options.fail_disk = fail_disk();
    options.memory_kb = memory_kb();
  }

  void TearDown() override {
    dos_leave_program(0);
    InProcessMachine::TearDown();
    fs::remove_all(base);
  }

  void write_file(const fs::path& relative, const std::string& content) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative, std::ios::binary) << content;
  }

  std::string read_host(const fs::path& relative) {
    std::ifstream in(root / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string event_log() {
    std::ifstream in(log_path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // What `action` writes to the host's standard output (the copy of the DOS console).
  static std::string captured_output(const std::function<void()>& action) {
    std::fflush(stdout);
    const std::string path =
        (fs::temp_directory_path() / ("bh_dos_out_" + std::to_string(getpid()))).string();
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const int saved = dup(1);
    dup2(file, 1);
    try {
      action();
    } catch (...) {
      dup2(saved, 1);
      close(saved);
      close(file);
      throw;
    }
    dup2(saved, 1);
    close(saved);
    close(file);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    fs::remove(path);
    return text.str();
  }

  fs::path base, root, log_path;
};

}  // namespace pc::testing
