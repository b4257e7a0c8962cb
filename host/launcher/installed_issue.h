// SPDX-License-Identifier: MIT
// `byte-herald`: the launcher started under the issue's own name runs the start-up dialogue on the
// issue's disk. The disk is read from where it was installed (or assembled, in a build tree) and
// never written: drive C: is a copy of it in the user's data folder, refreshed when the installed
// disk changes, and the printer writes beside it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The name the launcher answers to as the issue.
inline constexpr std::string_view kIssueCommand = "byte-herald";

// Whether argv[0] names the issue (its base name is kIssueCommand).
bool started_as_issue(std::string_view argv0);

// The user's folder of the issue: $XDG_DATA_HOME/byte-herald, else ~/.local/share/byte-herald.
std::string issue_data_folder();

// The issue's disk beside the launcher `exe_folder`: the installed one (share/byte-herald of the
// prefix) or, in a build tree, the assembled one. Empty when there is none.
std::string find_issue_disk(const std::string& exe_folder);

// Brings the copy of `disk` in `copy` up to date: every file of the disk is copied there when the
// copy is new or the disk changed since the last copy (a listing kept in `stamp`); the user's own
// files in the copy stay. Returns an error text.
std::optional<std::string> refresh_disk_copy(const std::string& disk, const std::string& copy,
                                             const std::string& stamp);

// The launcher's words for `byte-herald WORDS...`: PC_OPTIONS and the options given, C: over the
// copy of the disk and the printer into the data folder (unless the options map them), then
// `-- boot`. Returns an error text (the command takes options only, and needs its disk).
std::optional<std::string> issue_launcher_words(std::vector<std::string>& words);

// The usage of `byte-herald`, naming its manual page.
std::string_view issue_usage();

// For the launcher started as `byte-herald WORDS...`: answers --help and --version, or says what is
// wrong, and returns the exit code; otherwise turns `words` into the launcher's words and returns
// nothing, and the launcher goes on with them.
std::optional<int> prepare_issue_command(std::vector<std::string>& words);

}  // namespace pc
