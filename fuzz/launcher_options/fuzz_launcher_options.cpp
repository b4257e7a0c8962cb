// SPDX-License-Identifier: MIT
// Any text as PC_OPTIONS: split into words as the launcher splits it and parsed with the program's
// name after them, as a program started by its own name is; and the same text as a --fail-disk
// rule. A refusal always says why; options taken are within their ranges; a rule is taken only as
// what it says (a number item holds that number, never a name made of its digits).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/launcher/options.h"
#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_state.h"
#include "platform/machine/words.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "fuzz_launcher_options: %s: %.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of decimal digits, or more than any 32-bit count when it is larger.
uint64_t decimal(std::string_view digits) {
  uint64_t value = 0;
  for (const char c : digits) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > UINT32_MAX) return uint64_t{UINT32_MAX} + 1;
  }
  return value;
}

// Every item of a rule taken: a number item holds its number exactly.
void check_rule(std::string_view rule, const pc::DosState& dos) {
  int index = 0;
  while (!rule.empty()) {
    const std::size_t comma = rule.find(',');
    const std::string_view item = rule.substr(0, comma);
    rule = comma == std::string_view::npos ? std::string_view() : rule.substr(comma + 1);
    if (index >= dos.fault_count) fail("an item of the rule is missing", item);
    const pc::DiskFault& fault = dos.faults[index++];
    const std::size_t colon = item.find(':');
    const std::string_view value =
        colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
    if (!all_digits(value)) continue;
    using Kind = pc::DiskFaultKind;
    const bool counted = fault.kind == Kind::read_nth || fault.kind == Kind::write_nth ||
                         fault.kind == Kind::kill_nth || fault.kind == Kind::disk_full ||
                         fault.kind == Kind::hold_nth || fault.kind == Kind::stray_nth;
    if (!counted || fault.number != decimal(value)) fail("a number item was taken as something else", item);
  }
  if (index != dos.fault_count) fail("the rule holds more items than it says", rule);
}

void check_options(const std::vector<std::string>& words, const pc::MachineOptions& options,
                   std::size_t first) {
  if (first > words.size()) fail("the operands start past the words", "");
  if (options.memory_kb < 64 || options.memory_kb > 620)
    fail("memory out of range", std::to_string(options.memory_kb));
  if (options.timeout_seconds < 0 || !std::isfinite(options.timeout_seconds))
    fail("timeout out of range", "");
  for (std::size_t i = 0; i < options.drives.size(); ++i) {
    if (options.drives[i].letter < 'A' || options.drives[i].letter > 'Z')
      fail("a drive that is no letter", "");
    for (std::size_t j = 0; j < i; ++j) {
      if (options.drives[j].letter == options.drives[i].letter) fail("a drive mapped twice", "");
    }
  }
  const auto dos = std::make_unique<pc::DosState>();
  if (!options.fail_disk.empty() && pc::parse_fail_disk_rule(options.fail_disk, *dos))
    fail("a --fail-disk rule taken that does not parse", options.fail_disk);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::vector<std::string> words = pc::split_words(text);
  words.push_back("--");
  words.push_back("PROG");
  pc::MachineOptions options;
  std::size_t first = 0;
  if (const auto error = pc::parse_options(words, options, first)) {
    if (error->empty()) fail("a refusal that says nothing", text);
  } else {
    check_options(words, options, first);
  }

  const auto dos = std::make_unique<pc::DosState>();
  if (const auto error = pc::parse_fail_disk_rule(text, *dos)) {
    if (error->empty()) fail("a rule refused without a word", text);
  } else {
    check_rule(text, *dos);
  }
  return 0;
}
