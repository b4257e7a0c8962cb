// SPDX-License-Identifier: MIT
#include "platform/dos/dos_process.h"

#include <unistd.h>

#include "platform/machine/fatal_signals.h"

namespace pc {

namespace {

std::vector<std::unique_ptr<DosProcess>>& records() {
  static auto* stack = new std::vector<std::unique_ptr<DosProcess>>();
  return *stack;
}

void close_files(DosProcess& d) {
  for (OpenFile& f : d.files) discard_open_file(f);
}

}  // namespace

DosProcess& dos_process() {
  std::vector<std::unique_ptr<DosProcess>>& stack = records();
  if (stack.empty()) [[unlikely]]
    stack.push_back(std::make_unique<DosProcess>());
  return *stack.back();
}

void push_dos_process() {
  const DosProcess& parent = dos_process();  // the launcher's comes first
  auto child = std::make_unique<DosProcess>();
  child->input_fd = parent.input_fd;
  child->output_fd = parent.output_fd;
  records().push_back(std::move(child));
}

void pop_dos_process() {
  std::vector<std::unique_ptr<DosProcess>>& stack = records();
  if (stack.size() < 2) return;
  close_files(*stack.back());
  stack.pop_back();
  // The parent runs again: a fault from here on is its.
  const DosProcess& parent = *stack.back();
  set_running_program_name(parent.programs.empty() ? "" : parent.programs.back().name);
}

void reset_dos_process() {
  while (records().size() > 1) pop_dos_process();
  DosProcess& d = dos_process();
  close_files(d);
  d.programs.clear();
  d.no_program = ProgramContext{};
  for (SearchSlot& slot : d.searches) slot = SearchSlot{};
  d.search_generation = 0;
  d.next_search_slot = 0;
  d.near_heap_base = d.near_heap_size = 0;
  d.handler_tokens.clear();
  d.in_critical_handler = false;
  d.interpreter_ran_nothing = false;
  d.input_fd = d.output_fd = -1;
  d.legible_console = d.break_echoed = false;
  const std::lock_guard<std::mutex> hold(d.folders_lock);
  d.folders.clear();
  d.folder_uses = 0;
}

}  // namespace pc
