// SPDX-License-Identifier: MIT
#include "platform/dos/dos_process.h"

#include <unistd.h>

namespace pc {

DosProcess& dos_process() {
  static DosProcess* record = new DosProcess();
  return *record;
}

void reset_dos_process() {
  DosProcess& d = dos_process();
  for (OpenFile& f : d.files) {
    if (f.fd >= 0) close(f.fd);
    f = OpenFile{};
  }
  d.programs.clear();
  d.no_program = ProgramContext{};
  for (SearchSlot& slot : d.searches) slot = SearchSlot{};
  d.search_generation = 0;
  d.next_search_slot = 0;
  d.near_heap_base = d.near_heap_size = 0;
  d.handler_tokens.clear();
  d.in_critical_handler = false;
  d.interpreter_ran_nothing = false;
  const std::lock_guard<std::mutex> hold(d.folders_lock);
  d.folders.clear();
  d.folder_uses = 0;
}

}  // namespace pc
