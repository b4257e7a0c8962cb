// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/devices/devices.h"
#include "platform/devices/devices_internal.h"
#include "platform/devices/keys.h"
#include "platform/devices/tests/device_machine.h"
#include "platform/machine/clock.h"
#include "platform/tape/tape.h"

namespace pc {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class PrinterTest : public DeviceMachineTest {
 protected:
  void adjust_options(MachineOptions& o) override {
    dir_ = std::filesystem::temp_directory_path() / ("bh-printer-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    o.printer = (dir_ / "lpt1.prn").string();
    o.log_file = (dir_ / "events.log").string();
  }
  void TearDown() override {
    DeviceMachineTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  uint8_t call17(uint8_t function, uint8_t character = 0, uint16_t printer = 0) {
    Registers r;
    r.set_ah(function);
    r.set_al(character);
    r.dx = printer;
    int86(0x17, r);
    return r.ah();
  }
  void print(std::string_view text) {
    for (char c : text) ASSERT_EQ(call17(0x00, static_cast<uint8_t>(c)), 0x90);
  }
  std::string printed() const { return read_file(dir_ / "lpt1.prn"); }
  // The printer lines of the event log, without their times.
  std::vector<std::string> printer_events() const {
    std::vector<std::string> lines;
    std::istringstream log(read_file(dir_ / "events.log"));
    for (std::string line; std::getline(log, line);) {
      const auto kind = line.find(' ');
      if (kind != std::string::npos && line.compare(kind, 9, " printer ") == 0)
        lines.push_back(line.substr(kind + 9));
    }
    return lines;
  }

  std::filesystem::path dir_;
};

TEST_F(PrinterTest, StatusOfEachPrinterState) {
  struct Case {
    PrinterStatus status;
    uint8_t status_byte, after_print, port_379;
  };
  const Case cases[] = {
      {PrinterStatus::online, 0x90, 0x90, 0xDF},
      {PrinterStatus::off, 0x08, 0x09, 0x47},
      {PrinterStatus::paper_out, 0x28, 0x29, 0x67},
  };
  for (const auto& c : cases) {
    set_printer_status(c.status);
    EXPECT_EQ(call17(0x02), c.status_byte) << int(c.status);
    EXPECT_EQ(call17(0x01), c.status_byte) << int(c.status);
    EXPECT_EQ(call17(0x00, 'x'), c.after_print) << int(c.status);
    EXPECT_EQ(inportb(0x379), c.port_379) << int(c.status);
  }
  EXPECT_EQ(printed(), "x");            // only the online printer took its byte
  EXPECT_EQ(call17(0x02, 0, 1), 0x08);  // LPT2 is not fitted
}

TEST_F(PrinterTest, BytesReachTheFileRawAndEachLineIsLogged) {
  print("Byte\\Herald\r\n");
  const std::string cp437 = "\xCD\xCD\x0C";
  print(cp437);
  flush_devices();  // the program ends with a line not finished
  EXPECT_EQ(printed(), "Byte\\Herald\r\n" + cp437);
  EXPECT_EQ(printer_events(), (std::vector<std::string>{"Byte\\\\Herald\\x0D\\x0A", "\\xCD\\xCD\\x0C"}));
}

TEST_F(PrinterTest, SwitchedOffPrinterTimesOutAfterASecond) {
  set_printer_status(PrinterStatus::off);
  const uint64_t start = clock_now();
  EXPECT_EQ(call17(0x00, 'A'), 0x09);
  const uint64_t waited = clock_now() - start;
  EXPECT_GE(waited, kPitHz);
  EXPECT_LT(waited, kPitHz + kPitHz / 10);
  EXPECT_EQ(printed(), "");
}

TEST_F(PrinterTest, PrinterSwitchedOnDuringTheWaitTakesTheByte) {
  set_printer_status(PrinterStatus::off);
  ASSERT_FALSE(load_tape(machine(), "wait:300ms printer:on", "/").has_value());
  const uint64_t start = clock_now();
  EXPECT_EQ(call17(0x00, 'A'), 0x90);
  EXPECT_LT(clock_now() - start, kPitHz / 2);
  EXPECT_EQ(printed(), "A");
}

TEST_F(PrinterTest, StrobeOnThePortsPrintsTheDataLatch) {
  outportb(0x378, 'Z');
  outportb(0x37A, 0x0D);  // strobe on
  outportb(0x37A, 0x0C);  // and off: the byte is taken
  EXPECT_EQ(inportb(0x378), 'Z');
  EXPECT_EQ(printed(), "Z");
}

class DroppingPrinterTest : public PrinterTest {
  void adjust_options(MachineOptions& o) override {
    PrinterTest::adjust_options(o);
    o.printer = "none";
  }
};

TEST_F(DroppingPrinterTest, OutputIsDroppedButStillLogged) {
  print("dropped\n");
  EXPECT_EQ(printer_events(), (std::vector<std::string>{"dropped\\x0A"}));
}

class FullDiskPrinterTest : public PrinterTest {
  void adjust_options(MachineOptions& o) override {
    PrinterTest::adjust_options(o);
    o.printer = "/dev/full";
  }
};

TEST_F(FullDiskPrinterTest, FailedWriteIsAnIoError) {
  const uint64_t start = clock_now();
  EXPECT_EQ(call17(0x00, 'A'), 0x18);
  EXPECT_GE(clock_now() - start, kPitHz);  // a program that retries does not spin
  flush_devices();
  EXPECT_TRUE(printer_events().empty());  // nothing was printed
}

TEST_F(FullDiskPrinterTest, WhyThePrinterFileFailsIsSaidOncePerOutage) {
  const auto error_lines = [this] {
    int n = 0;
    std::istringstream log(read_file(dir_ / "events.log"));
    for (std::string line; std::getline(log, line);) {
      if (line.find(" printer-error the printer file cannot be written: No space left on device") !=
          std::string::npos) {
        ++n;
      }
    }
    return n;
  };
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(call17(0x00, 'A'), 0x18);
  EXPECT_EQ(error_lines(), 1);
  // The disk is freed: the byte goes out; when it fills again, that is said again.
  const int full = machine().host.printer_fd;
  machine().host.printer_fd = open((dir_ / "freed.prn").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(call17(0x00, 'B'), 0x90);
  close(machine().host.printer_fd);
  machine().host.printer_fd = full;
  EXPECT_EQ(call17(0x00, 'C'), 0x18);
  EXPECT_EQ(call17(0x00, 'C'), 0x18);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error_lines(), 2);
  EXPECT_EQ(err,
            "pc: the printer file cannot be written: No space left on device\n"
            "pc: the printer file cannot be written: No space left on device\n");
  EXPECT_EQ(read_file(dir_ / "freed.prn"), "B");
}

TEST(PrinterEscape, KeepsPrintableAsciiOnly) {
  EXPECT_EQ(escape_printer_bytes(std::string_view("a \\~\x7F\x00\xFF", 7)), "a \\\\~\\x7F\\x00\\xFF");
}

}  // namespace
}  // namespace pc
