// SPDX-License-Identifier: MIT
#include <array>
#include <fstream>

#include "formats/program_file.h"
#include "platform/devices/keys.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/environment.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

template <int code>
int exit_with(int, char**) {
  return code;
}

// Programs that end with a code at once: "exit0" to "exit9".
constexpr std::array<ProgramModule, 10> kExitPrograms = {{{"exit0", exit_with<0>},
                                                          {"exit1", exit_with<1>},
                                                          {"exit2", exit_with<2>},
                                                          {"exit3", exit_with<3>},
                                                          {"exit4", exit_with<4>},
                                                          {"exit5", exit_with<5>},
                                                          {"exit6", exit_with<6>},
                                                          {"exit7", exit_with<7>},
                                                          {"exit8", exit_with<8>},
                                                          {"exit9", exit_with<9>}}};

class Interpreter : public DosMachine {
 protected:
  void SetUp() override {
    DosMachine::SetUp();
    set_program_table(kExitPrograms);
  }
  void TearDown() override {
    set_program_table({});
    DosMachine::TearDown();
  }
  // A program file that ends with `code`, standing for a program of the disk.
  void make_program(const fs::path& relative, int code) {
    const std::vector<uint8_t> bytes = formats::program_file_bytes("exit" + std::to_string(code));
    write_file(relative, std::string(bytes.begin(), bytes.end()));
  }
  std::string run(std::string_view line, int* code = nullptr) {
    return captured_output([&] {
      const int result = run_interpreter_line(line);
      if (code) *code = result;
    });
  }
  // A listing line: `prefix`, then the date and time as " 12-18-26   9:36a".
  static bool dir_entry(const std::string& line, const std::string& prefix) {
    const std::string shape = " 99-99-99  #9:99@";
    if (line.size() != prefix.size() + shape.size() || line.compare(0, prefix.size(), prefix) != 0)
      return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
      const char c = line[prefix.size() + i];
      const bool digit = c >= '0' && c <= '9';
      const bool ok = shape[i] == '9'   ? digit
                      : shape[i] == '#' ? (digit || c == ' ')
                      : shape[i] == '@' ? (c == 'a' || c == 'p')
                                        : c == shape[i];
      if (!ok) return false;
    }
    return true;
  }
  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(Interpreter, DirListsLikeDos) {
  write_file("Sun.gif", "123456");
  write_file("Long File Name.txt", std::string(1234, 'x'));
  fs::create_directories(root / "Pics");
  write_file("Pics/moon.gif", "");
  const auto lines = lines_of(run("dir"));
  ASSERT_EQ(lines.size(), 9u) << run("dir");
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " Volume in drive C has no label");
  EXPECT_EQ(lines[2], " Directory of C:\\");
  EXPECT_EQ(lines[3], "");
  EXPECT_TRUE(dir_entry(lines[4], "LONGFI~1 TXT      1234")) << lines[4];
  EXPECT_TRUE(dir_entry(lines[5], "PICS         <DIR>    ")) << lines[5];
  EXPECT_TRUE(dir_entry(lines[6], "SUN      GIF         6")) << lines[6];
  EXPECT_EQ(lines[7], "        3 file(s)       1240 bytes");
  EXPECT_EQ(lines[8].substr(lines[8].size() - 11), " bytes free") << lines[8];
  EXPECT_NE(lines[8][lines[8].size() - 12], ' ') << lines[8];
  EXPECT_EQ(lines[8].size(), 39u);
  EXPECT_NE(event_log().find(" command dir\n"), std::string::npos);
}

TEST_F(Interpreter, DirOfAFolderAPatternAndNothing) {
  write_file("Pics/moon.gif", "");
  write_file("Pics/moon.pcx", "");
  auto lines = lines_of(run("dir c:\\pics"));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[2], " Directory of C:\\PICS");
  EXPECT_EQ(lines[4].substr(0, 18), ".            <DIR>");
  EXPECT_EQ(lines[5].substr(0, 18), "..           <DIR>");
  lines = lines_of(run("dir pics\\*.gif"));
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[4].substr(0, 12), "MOON     GIF");
  EXPECT_EQ(lines[5].substr(0, 17), "        1 file(s)");
  lines = lines_of(run("dir pics\\moon"));  // a name alone means NAME.*
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[6].substr(0, 17), "        2 file(s)");
  lines = lines_of(run("dir *.xyz"));
  EXPECT_EQ(lines.back(), "File not found");
  EXPECT_EQ(run("dir a:"), "Invalid drive\r\n");
}

TEST_F(Interpreter, UnknownNamesAreBadCommands) {
  write_file("README.TXT", "text");
  write_file("NOTES.BAT", "@echo not a host program");  // a batch file runs its lines
  for (const char* line : {"nosuch", "readme.txt", "nodir\\prog.exe"}) {
    int code = -1;
    EXPECT_EQ(run(line, &code), "Bad command or file name\r\n") << line;
    EXPECT_EQ(code, 0);
  }
  for (const char* line : {"notes", "notes.bat"}) EXPECT_EQ(run(line), "not a host program\r\n") << line;
  EXPECT_EQ(run("   "), "");
}

TEST_F(Interpreter, TypeVerAndTheInterpreterByName) {
  write_file("NOTE.TXT", std::string("first\r\nsecond\r\n\x1A after the end mark"));
  fs::create_directories(root / "Sub");
  write_file("Sub/In.txt", "inside");
  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      {"type note.txt", "first\r\nsecond\r\n"},
      {"TYPE sub\\in.txt", "inside"},
      {"type missing.txt", "File not found - MISSING.TXT\r\n"},
      {"type nodir\\x.txt", "Path not found\r\n"},
      {"type", "Required parameter missing\r\n"},
      {"ver", "\r\nDOS Version 5.00\r\n"},
      {"command /c echo nested", "nested\r\n"},
      {"COMMAND.COM /C type sub\\in.txt", "inside"},
      {"c:\\command /c ver", "\r\nDOS Version 5.00\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.line), c.output) << c.line;
  int code = -1;
  make_program("seven.com", 7);
  run("command /c seven", &code);
  EXPECT_EQ(code, 7);  // the nested interpreter's line ends with the program's code
}

TEST_F(Interpreter, ProgramsAreFoundInDosOrder) {
  make_program("TOOL.EXE", 3);
  make_program("Tool.Com", 4);
  make_program("bin/ONLY.BAT", 5);
  make_program("bin/Tool.Bat", 6);
  make_program("bin2/ONLY.COM", 8);
  // PATH as the session's environment has it: programs get copies of it.
  dos_leave_program(0);
  ASSERT_TRUE(dos_set_environment("PATH", "C:\\NOPE;c:\\bin;C:\\BIN2"));
  char name[] = "C:\\TEST.EXE";
  char* argv[] = {name, nullptr};
  dos_enter_program(1, argv);
  const struct {
    const char* line;
    int code;
    const char* started;
  } cases[] = {
      {"tool", 4, "start tool.COM"},                   // .COM before .EXE, in the current folder first
      {"tool.exe /x", 3, "start tool.exe /x"},         // an extension given is the one taken
      {"TOOL.BAT", 6, "start c:\\bin\\TOOL.BAT"},      // not here: the PATH has it
      {"only a b", 5, "start c:\\bin\\only.BAT a b"},  // the first PATH folder with any extension wins
  };
  for (const auto& c : cases) {
    int code = -1;
    run(c.line, &code);
    EXPECT_EQ(code, c.code) << c.line;
    EXPECT_NE(event_log().find(std::string(" ") + c.started + "\n"), std::string::npos) << c.line << "\n"
                                                                                        << event_log();
  }
}

TEST_F(Interpreter, ALinkToAHostProgramOutsideTheDriveIsNeitherRunNorListed) {
  // A link out of the drive, even to a program file, and a link to any host program, a shell say,
  // is no entry of the drive; host executables are never run.
  fs::create_directories(base / "bin");
  const std::vector<uint8_t> outside = formats::program_file_bytes("exit9");
  std::ofstream(base / "bin" / "prog", std::ios::binary)
      .write(reinterpret_cast<const char*>(outside.data()), static_cast<std::streamsize>(outside.size()));
  fs::create_symlink(base / "bin" / "prog", root / "linked.exe");
  fs::create_symlink("/bin/sh", root / "shell.com");
  fs::create_symlink("/etc/passwd", root / "passwd.txt");
  make_program("inside.exe", 4);
  fs::create_symlink(root / "inside.exe", root / "alias.exe");
  int code = -1;
  EXPECT_EQ(run("linked", &code), "Bad command or file name\r\n");
  EXPECT_EQ(run("shell -c 'exit 3'", &code), "Bad command or file name\r\n");
  EXPECT_EQ(code, 0);
  run("alias", &code);  // a link inside the drive works
  EXPECT_EQ(code, 4);
  uint16_t handle = 0;
  EXPECT_EQ(dos_open("linked.exe", kOpenRead, handle), kDosFileNotFound);
  const std::string listing = run("dir");
  EXPECT_EQ(listing.find("LINKED"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("SHELL"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("PASSWD"), std::string::npos) << listing;
  EXPECT_NE(listing.find("ALIAS    EXE"), std::string::npos) << listing;
}

TEST_F(Interpreter, BuiltInsChangeDirectoriesAndDrives) {
  fs::create_directories(root / "Pics" / "Deep");
  EXPECT_EQ(run("cd"), "C:\\\r\n");
  EXPECT_EQ(run("cd pics"), "");
  EXPECT_EQ(run("cd"), "C:\\PICS\r\n");
  EXPECT_EQ(run("cd.."), "");
  EXPECT_EQ(run("chdir \\pics\\deep"), "");
  EXPECT_EQ(run("cd c:"), "C:\\PICS\\DEEP\r\n");
  EXPECT_EQ(run("cd\\"), "");
  EXPECT_EQ(run("cd"), "C:\\\r\n");
  EXPECT_EQ(run("cd ..\\.."), "Invalid directory\r\n");
  EXPECT_EQ(run("a:"), "Invalid drive\r\n");
  EXPECT_EQ(dos_get_drive(), 2);
  EXPECT_EQ(run("echo"), "ECHO is on\r\n");
  EXPECT_EQ(run("echo."), "\r\n");
  EXPECT_EQ(run("ECHO  two  words"), " two  words\r\n");
  int code = -1;
  EXPECT_EQ(run("exit", &code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run("set X=1"), "");
  EXPECT_EQ(dos_getenv("x").value_or(""), "1");
}

TEST_F(Interpreter, InteractivePromptReadsLinesUntilExit) {
  fs::create_directories(root / "Pics");
  // Fifteen keys: what the BIOS buffer holds.
  for (char c : std::string("cd pix\bcs\r")) ASSERT_TRUE(keyboard_push(static_cast<uint8_t>(c)));
  for (char c : std::string("exit\r")) ASSERT_TRUE(keyboard_push(static_cast<uint8_t>(c)));
  const std::string out = captured_output([] {
    try {
      EXPECT_EQ(run_interactive_interpreter(), 0);
    } catch (const ProgramEnded& ended) {
      ADD_FAILURE() << "ended with " << ended.exit_code;
    }
  });
  EXPECT_EQ(out, "\r\nC:\\>cd pix\b \bcs\r\n\r\nC:\\PICS>exit\r\n");
}

TEST_F(Interpreter, CtrlCAtThePromptDropsTheLine) {
  for (char c : std::string("ab")) ASSERT_TRUE(keyboard_push(static_cast<uint8_t>(c)));
  ASSERT_TRUE(keyboard_push(0x2E03));  // Ctrl+C
  for (char c : std::string("exit\r")) ASSERT_TRUE(keyboard_push(static_cast<uint8_t>(c)));
  const std::string out = captured_output([] { EXPECT_EQ(run_interactive_interpreter(), 0); });
  EXPECT_EQ(out, "\r\nC:\\>ab^C\r\n\r\nC:\\>exit\r\n");
}

}  // namespace
}  // namespace pc
