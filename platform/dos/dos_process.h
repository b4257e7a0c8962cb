// SPDX-License-Identifier: MIT
// What a program run holds of DOS beside the machine's plain state: the programs of the run (the
// program and the command interpreters it nests), their open host files, the find first/next
// listings, the near heap, the vector tokens and the folders' short names. One record a run of a
// program module, on a stack: exec makes a fresh one for the child and takes it down, closing what
// the child left open, when the child ends. connect_dos starts the stack afresh, so a second
// machine made in the same process inherits nothing of the first.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_names.h"
#include "platform/pc.h"

namespace pc {

inline constexpr int kMaxHandles = 20;
inline constexpr int kFirstFileHandle = 5;
inline constexpr int kSearchSlots = 16;

struct OpenFile {
  int fd = -1;
  DosDevice device = DosDevice::none;  // a device opened by name (NUL, CON, PRN, AUX): no fd
  uint16_t owner = 0;
  uint8_t access = 0;  // kOpenRead, kOpenWrite, kOpenReadWrite
  uint8_t drive = 0;
  bool written = false;
  std::string name;  // the DOS name, for the fault rule
  // A file made by create: the host path it takes when it is closed whole, the hidden name it
  // has until then (empty while it has none), and whether a write to it failed or fell short.
  std::string replaces;
  std::string draft;
  bool spoiled = false;
  bool in_use() const { return fd >= 0 || device != DosDevice::none; }
};

// Closes a file without putting a file being made in its place: what DOS does with what a program
// leaves open when it ends.
void discard_open_file(OpenFile& file);

struct FoundEntry {
  std::string name;  // 8.3
  uint8_t attributes = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
};

// One find first's listing; the DTA names its slot and generation.
struct SearchSlot {
  uint32_t generation = 0;
  std::vector<FoundEntry> entries;
};

// A folder's identity and its last change, as stat gives them.
struct FolderStamp {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t modified_ns = 0, changed_ns = 0;
  bool operator==(const FolderStamp&) const = default;
};

struct CachedListing {
  FolderStamp stamp;
  bool settled = false;  // listed long enough after the folder's last change
  uint64_t used = 0;
  uint64_t overlays = 0;  // overlay_generation() when listed
  std::shared_ptr<const FolderListing> listing;
};

struct DosProcess {
  std::vector<ProgramContext> programs;  // the innermost last
  ProgramContext no_program;             // what current_program gives when none has entered
  OpenFile files[kMaxHandles];
  std::array<SearchSlot, kSearchSlots> searches;
  uint32_t search_generation = 0;
  int next_search_slot = 0;
  uint32_t near_heap_base = 0, near_heap_size = 0;
  std::vector<InterruptHandler> handler_tokens;  // what 35h handed out, for 25h to take back
  bool in_critical_handler = false;
  bool interpreter_ran_nothing = false;  // the last line named no program that could run
  // Standard input and output as the command interpreter redirected them: host descriptors of
  // files it holds open, -1 for the console. A child inherits them, as DOS children inherit
  // handles 0 and 1.
  int input_fd = -1, output_fd = -1;
  // The interpreter's own output: written in the default colours where a program left cells that
  // would hide it.
  bool legible_console = false;
  bool break_echoed = false;  // ^C is shown for the break now handled
  // The short names of a few folders (a program works in one or two at a time).
  std::mutex folders_lock;
  std::unordered_map<std::string, CachedListing> folders;
  uint64_t folder_uses = 0;
};

// The running program's record. The launcher's, at the bottom, is made at the first use and never
// destroyed (handlers may run at exit).
DosProcess& dos_process();

// A child program's run: a fresh record on top, and its end (its files closed, the record gone).
void push_dos_process();
void pop_dos_process();

// Ends every child's record and starts the launcher's afresh: every file closed, the programs,
// listings, heap and tokens forgotten.
void reset_dos_process();

}  // namespace pc
