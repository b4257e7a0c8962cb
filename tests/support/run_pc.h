// SPDX-License-Identifier: MIT
// Running the launcher from tests: a scratch folder as drive C:, a key tape, and what came out.
#pragma once

#include <string>
#include <vector>

namespace bh_test {

struct PcRun {
  int exit_code = -1;
  std::string out, err;  // the launcher's standard output and error
};

// A fresh folder under the system's temporary folder, removed by the destructor.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  // A program file in the folder under a DOS name, naming a module (e.g. "demo.exe" -> demo).
  void link_program(const std::string& dos_name, const std::string& built) const;

 private:
  std::string path_;
};

// Writes a program file of ours at `path`, naming `module` (as the disk's program files do).
void write_program_file(const std::string& path, const std::string& module);

// The built programs' folder, the assembled disk and the source root (from the test environment).
std::string bin_dir();
std::string disk_dir();
std::string source_dir();

// Runs `pc ARGS...` in `cwd` with standard input closed; waits at most `seconds` of host time.
// Runs the launcher (`launcher`, or bin/pc when empty) with the arguments in `cwd`.
PcRun run_pc(const std::vector<std::string>& args, const std::string& cwd, int seconds = 120,
             const std::string& launcher = "");

// Runs any `program ARGS...` the same way, its environment ours with `environment`'s changes:
// "NAME=VALUE" sets a variable, a bare "NAME" removes it.
PcRun run_program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                  const std::vector<std::string>& environment = {}, int seconds = 120);

// True in the AddressSanitizer build, where a process's peak memory is mostly the sanitizer's
// shadow and quarantine: tests that compare peak memory skip there.
constexpr bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Writes `tape` to the folder and runs `command` headless in virtual time with it, the event log in
// "log" and the screen at the end in "end.txt" and "end.attr"; `options` go before the command.
PcRun run_headless(const ScratchDir& dir, const std::string& tape, const std::vector<std::string>& command,
                   const std::vector<std::string>& options = {}, const std::string& launcher = "");

// The lines of a text (a snapshot, a printout), without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// The lines of an event log with their time stamps removed ("command dir c:").
std::vector<std::string> log_events(const std::string& log_text);

}  // namespace bh_test
