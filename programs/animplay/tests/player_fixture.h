// SPDX-License-Identifier: MIT
// A machine in the test's own process with a scratch folder as drive C: and a program running in
// it, so the player's procedures can be called one by one.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos_device.h"
#include "platform/headless.h"
#include "platform/machine/machine.h"

namespace animplay_test {

class PlayerMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root = fs::temp_directory_path() / ("bh_animplay_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root);
    pc::MachineOptions options = pc::headless_options();
    options.adapter = pc::AdapterKind::vga;
    options.drives = {{'C', root.string()}};
    ASSERT_FALSE(pc::make_headless_machine(options).has_value());
    char name[] = "C:\\ANIMPLAY.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
  }

  void TearDown() override {
    pc::dos_leave_program(0);
    pc::release_machine();
    std::filesystem::remove_all(root);
  }

  void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(root / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::filesystem::path root;
};

}  // namespace animplay_test
