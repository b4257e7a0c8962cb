// SPDX-License-Identifier: MIT
// The viewer on a machine in the test's own process, as pixo starts: drive C: a folder of the
// test's own, the program entered, the adapter found and the start-up checks passed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos/dos_device.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "programs/gifview/modes.h"
#include "programs/gifview/picture_state.h"
#include "programs/gifview/tests/viewer_record.h"
#include "tests/support/machine_fixture.h"

namespace gifview_test {

class ViewerOnMachine : public ::testing::Test {
 protected:
  std::filesystem::path folder;

  void start(pc::AdapterKind adapter, unsigned memory_kb = pc::MachineOptions{}.memory_kb,
             const std::string& fail_disk = "") {
    folder = std::filesystem::temp_directory_path() /
             ("gifview_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    pc::MachineOptions options = bh_test::in_process_options();
    options.adapter = adapter;
    options.memory_kb = memory_kb;
    options.fail_disk = fail_disk;
    options.drives = {{'C', folder.string()}};
    bh_test::make_in_process_machine(options);
    char name[] = "C:\\PIXO.EXE";
    char* argv[] = {name, nullptr};
    pc::dos_enter_program(1, argv);
    gifview_test::pic = gifview::PictureState{};
    gifview::detect_adapter();
    gifview::startup_check();
  }

  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  void TearDown() override {
    pc::dos_leave_program(0);
    pc::release_machine();
    std::filesystem::remove_all(folder);
  }
};

}  // namespace gifview_test
