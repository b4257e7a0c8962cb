// SPDX-License-Identifier: MIT
// The prompt's everyday commands on a scratch drive, each with DOS's answers: files, folders,
// redirection and pipes, MORE, batch files, PROMPT and PATH, and files that are no program here.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "formats/program_file.h"
#include "platform/devices/keys.h"
#include "platform/dos/command_interpreter.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/tests/dos_fixture.h"
#include "platform/machine/program.h"

namespace pc {
namespace {

using testing::DosMachine;
namespace fs = std::filesystem;

int exit_three(int, char**) {
  return 3;
}

// Its arguments in upper case on standard output, one a line.
int shout(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    for (char& c : word) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    dos_put_string(word + "\r\n");
  }
  return 0;
}

// Standard input to its end, in upper case, on standard output.
int upcase(int, char**) {
  char buffer[64];
  for (;;) {
    uint16_t got = 0, put = 0;
    if (dos_read(kStdin, buffer, sizeof buffer, got) != kDosOk || got == 0) return 0;
    for (uint16_t i = 0; i < got; ++i)
      if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<char>(buffer[i] - 32);
    dos_write(kStdout, buffer, got, put);
  }
}

constexpr std::array<ProgramModule, 3> kPrograms = {
    {{"exit3", exit_three}, {"shout", shout}, {"upcase", upcase}}};

struct Case {
  const char* line;
  const char* output;
  const char* keys = "";     // typed before the line runs
  bool names_first = false;  // the output's last line; the names of the files before it, in any order
};

class Commands : public DosMachine {
 protected:
  void SetUp() override {
    DosMachine::SetUp();
    // The lines run in the command interpreter's own program, with its room for SET.
    dos_leave_program(0);
    char name[] = "C:\\COMMAND.COM";
    char* argv[] = {name, nullptr};
    dos_enter_program(1, argv);
    set_program_table(kPrograms);
    for (const char* name : {"exit3", "shout", "upcase"}) {
      const std::vector<uint8_t> bytes = formats::program_file_bytes(name);
      write_file(std::string(name) + ".com", std::string(bytes.begin(), bytes.end()));
    }
  }
  void TearDown() override {
    set_program_table({});
    DosMachine::TearDown();
  }
  std::string run(std::string_view line) {
    return captured_output([&] { run_interpreter_line(line); });
  }
  static void type(std::string_view keys) {
    for (const char c : keys) ASSERT_TRUE(keyboard_push(static_cast<uint8_t>(c)));
  }
  void run_table(const Case* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      type(cases[i].keys);
      const std::string out = run(cases[i].line);
      if (cases[i].names_first) {
        EXPECT_TRUE(out.ends_with(cases[i].output)) << cases[i].line << "\n" << out;
        for (const char* name : {"A.TXT\r\n", "B.TXT\r\n", "D.TXT\r\n", "JOINED.TXT\r\n"})
          EXPECT_NE(out.find(name), std::string::npos) << cases[i].line << "\n" << out;
      } else {
        EXPECT_EQ(out, cases[i].output) << cases[i].line;
      }
    }
  }
};

TEST_F(Commands, FilesAndFoldersAnswerAsDos) {
  write_file("a.txt", "hello\r\n");
  write_file("b.txt", "second\r\n");
  const Case cases[] = {
      {"copy", "Required parameter missing\r\n"},
      {"copy nosuch.txt x.txt", "File not found - NOSUCH.TXT\r\n        0 file(s) copied\r\n"},
      {"copy a.txt c.txt", "        1 file(s) copied\r\n"},
      {"copy a.txt a.txt", "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
      {"copy a.txt+b.txt joined.txt", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n"},
      {"copy a.txt + b.txt", "A.TXT\r\nB.TXT\r\n        1 file(s) copied\r\n"},  // onto A.TXT
      {"copy a.txt q:", "Invalid drive\r\n"},
      {"ren c.txt d.txt", ""},
      {"ren c.txt e.txt", "Duplicate file name or file not found\r\n"},
      {"ren d.txt b.txt", "Duplicate file name or file not found\r\n"},
      {"ren d.txt", "Required parameter missing\r\n"},
      {"md sub", ""},
      {"md sub", "Unable to create directory\r\n"},
      {"md", "Required parameter missing\r\n"},
      {"copy *.txt sub\\*.*", "        4 file(s) copied\r\n", "", true},
      {"rd sub", "Invalid path, not directory,\r\nor directory not empty\r\n"},
      {"rd nosuch", "Invalid path, not directory,\r\nor directory not empty\r\n"},
      {"rd a.txt", "Invalid path, not directory,\r\nor directory not empty\r\n"},
      {"rd", "Required parameter missing\r\n"},
      {"del sub\\d.txt", ""},
      {"del sub\\d.txt", "File not found\r\n"},
      {"erase", "Required parameter missing\r\n"},
      {"cd sub", ""},
      {"rd \\sub", "Attempt to remove current directory - \\SUB\r\n"},
      {"cd ..", ""},
      {"del sub", "All files in directory will be deleted!\r\nAre you sure (Y/N)?n\r\n", "n\r"},
      {"del sub\\*.*", "All files in directory will be deleted!\r\nAre you sure (Y/N)?y\r\n", "y\r"},
      {"rd sub", ""},
      {"ren *.txt *.bak", ""},
      {"type a.bak", "hello\r\nsecond\r\n"},
      {"type joined.bak", "hello\r\nsecond\r\n"},
      {"md q:\\x", "Invalid drive\r\n"},
  };
  run_table(cases, std::size(cases));
  EXPECT_FALSE(fs::exists(root / "sub"));
  EXPECT_FALSE(fs::exists(root / "a.txt"));
  EXPECT_FALSE(fs::exists(root / "A.TXT"));
  EXPECT_EQ(read_host("A.BAK"), "hello\r\nsecond\r\n");
  EXPECT_EQ(read_host("B.BAK"), "second\r\n");
  EXPECT_EQ(read_host("D.BAK"), "hello\r\n");
}

TEST_F(Commands, RedirectionAndPipesForBuiltInsAndPrograms) {
  const Case cases[] = {
      {"echo one> out.txt", ""},
      {"echo two>>out.txt", ""},
      {"echo three >> new.txt", ""},
      {"shout quiet words > shout.txt", ""},
      {"upcase < out.txt", "ONE\r\nTWO\r\n"},
      {"upcase <out.txt >up.txt", ""},
      {"type out.txt | upcase", "ONE\r\nTWO\r\n"},
      {"shout piped | upcase | upcase", "PIPED\r\n"},
      {"type nosuch.txt < missing.txt", "File not found\r\n"},
      {"echo lost >", "Syntax error\r\n"},
      {"echo nowhere > nodir\\f.txt", "File creation error\r\n"},
      {"dir > nul", ""},
  };
  run_table(cases, std::size(cases));
  EXPECT_EQ(read_host("OUT.TXT"), "one\r\ntwo\r\n");
  EXPECT_EQ(read_host("NEW.TXT"), "three \r\n");
  EXPECT_EQ(read_host("SHOUT.TXT"), "QUIET\r\nWORDS\r\n");
  EXPECT_EQ(read_host("UP.TXT"), "ONE\r\nTWO\r\n");
  // The pipes' files are gone; the console is the console again.
  for (const auto& e : fs::directory_iterator(root)) EXPECT_NE(e.path().extension(), ".$$$") << e.path();
  EXPECT_EQ(run("echo back"), "back\r\n");
}

TEST_F(Commands, MoreShowsAScreenfulAndWaitsForAKey) {
  std::string text, first_page;
  for (int i = 1; i <= 30; ++i) {
    const std::string line = "line " + std::to_string(i) + "\r\n";
    text += line;
    if (i <= 24) first_page += line;
  }
  write_file("long.txt", text);
  const std::string rest = text.substr(first_page.size());
  const Case cases[] = {
      {"more < long.txt", "", " "},
      {"type long.txt | more", "", " "},
  };
  for (const Case& c : cases) {
    type(c.keys);
    EXPECT_EQ(run(c.line), first_page + "-- More --\r\n" + rest) << c.line;
  }
  EXPECT_EQ(run("more < long.txt > copy.txt"), "");  // into a file: no pages
  EXPECT_EQ(read_host("COPY.TXT"), text);
}

TEST_F(Commands, BatchFilesWithArgumentsLabelsAndErrorLevels) {
  write_file("a.txt", "");
  write_file("t.bat",
             "@echo off\r\n"
             "rem a comment\r\n"
             "echo %0 got %1 and %2\r\n"
             "if \"%1\"==\"\" goto none\r\n"
             "exit3\r\n"
             "if errorlevel 4 echo four or more\r\n"
             "if errorlevel 3 echo three or more\r\n"
             "if not errorlevel 3 echo below three\r\n"
             "if exist a.txt echo a.txt is here\r\n"
             "if not exist nosuch.txt echo no nosuch\r\n"
             "if %1 == first echo first it is\r\n"
             "shift\r\n"
             "call inner %1\r\n"
             "echo back, 100%% sure\r\n"
             "goto end\r\n"
             ":none\r\n"
             "echo no arguments\r\n"
             ":end\r\n");
  write_file("inner.bat", "echo inner %1\n");  // LF lines too
  write_file("shown.bat", "echo shown\r\n@echo hidden\r\n");
  write_file("chain.bat", "@shown\r\n@echo not reached\r\n");
  write_file("lost.bat", "@goto nowhere\r\n@echo not reached\r\n");
  write_file("wait.bat", "@pause\r\n@echo after\r\n");
  const Case cases[] = {
      {"t first second",
       "t got first and second\r\nthree or more\r\na.txt is here\r\nno nosuch\r\nfirst it is\r\n"
       "inner second\r\nback, 100% sure\r\n"},
      {"T.BAT", "T got  and \r\nno arguments\r\n"},
      {"shown", "\r\nC:\\>echo shown\r\nshown\r\nhidden\r\n"},
      {"chain", "\r\nC:\\>echo shown\r\nshown\r\nhidden\r\n"},
      {"lost", "Label not found\r\n"},
      {"wait", "Press any key to continue . . .\r\nafter\r\n", "x"},
      {"echo", "ECHO is on\r\n"},  // on again once a batch file is done
  };
  run_table(cases, std::size(cases));
}

TEST_F(Commands, PromptPathSetAndHelp) {
  const Case cases[] = {
      {"path", "No Path\r\n"},
      {"path c:\\bin;c:\\tools", ""},
      {"path", "PATH=C:\\BIN;C:\\TOOLS\r\n"},
      {"path ;", ""},
      {"path", "No Path\r\n"},
      {"set greeting=hello there", ""},
      {"prompt $q$$$l$b$g$n$_[$p]", ""},
  };
  run_table(cases, std::size(cases));
  EXPECT_EQ(dos_getenv("GREETING").value_or(""), "hello there");
  type("exit\r");
  const std::string out = captured_output([] { run_interactive_interpreter(); });
  EXPECT_EQ(out, "\r\n=$<|>C\r\n[C:\\]exit\r\n");
  const std::string help = run("help");
  for (std::size_t start = 0, end; (end = help.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LT(end - start, 80u) << help.substr(start, end - start);  // no line wraps
  for (const char* word :
       {"COPY", "REN", "DEL", "MD", "RD", "DIR", "MORE", "PROMPT", "PATH", "SHOUT", "UPCASE"})
    EXPECT_NE(help.find(word), std::string::npos) << word << "\n" << help;
}

TEST_F(Commands, DirGivesTenDigitSizesTheirColumnAndListsWideOrByPages) {
  write_file("small.txt", "12345");
  {
    std::ofstream(root / "sparse.gif").close();
    fs::resize_file(root / "sparse.gif", 4294967295u);
  }
  std::string listing = run("dir");
  EXPECT_NE(listing.find("SPARSE   GIF 4294967295 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("SMALL    TXT          5 "), std::string::npos) << listing;
  EXPECT_NE(listing.find("file(s)  4294968068 bytes"), std::string::npos) << listing;
  fs::remove(root / "sparse.gif");
  listing = run("dir");
  EXPECT_NE(listing.find("SMALL    TXT         5 "), std::string::npos) << listing;  // DOS 5's columns

  fs::create_directories(root / "pics");
  for (int i = 0; i < 30; ++i) write_file("f" + std::to_string(i) + ".dat", "");
  listing = run("dir /w");
  EXPECT_NE(listing.find("\r\nF9.DAT         [PICS]         SHOUT.COM      SMALL.TXT      UPCASE.COM\r\n"),
            std::string::npos)
      << listing;
  type("x");
  listing = run("dir /p");
  EXPECT_NE(listing.find("Press any key to continue . . .\r\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("bytes free"), std::string::npos) << listing;
}

TEST_F(Commands, AFileThatIsNoProgramHereIsNamed) {
  fs::copy_file("/bin/true", root / "HOST.EXE");
  write_file("garbage.exe", "MZ not really");
  write_file("tool", "no extension");
  const Case cases[] = {
      {"host", "HOST.EXE is not a program this PC can run\r\n"},
      {"host.exe", "HOST.EXE is not a program this PC can run\r\n"},
      {"c:\\garbage", "C:\\GARBAGE.EXE is not a program this PC can run\r\n"},
      {"tool", "TOOL is not a program this PC can run\r\n"},
      {"nothing", "Bad command or file name\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(c.line), c.output) << c.line;
    EXPECT_TRUE(last_line_ran_nothing()) << c.line;
  }
  EXPECT_TRUE(names_file_that_cannot_run("host"));
  EXPECT_FALSE(names_file_that_cannot_run("shout"));
}

TEST_F(Commands, AutoexecRunsWhenThePromptStartsWithoutAProgram) {
  write_file("AUTOEXEC.BAT", "@echo off\r\nprompt $p$g$g\r\necho started\r\n");
  type("exit\r");
  const std::string out = captured_output([] { run_startup_interpreter(); });
  EXPECT_EQ(out, "started\r\n\r\nC:\\>>exit\r\n");
}

}  // namespace
}  // namespace pc
