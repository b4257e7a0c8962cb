// SPDX-License-Identifier: MIT
// DOS state kept in the shared machine: drives, current directories, the memory arena's anchors,
// the programs running (nested by exec), the hand-off from an exec to its child, and the rule of
// injected disk errors. Plain fixed-layout fields only: every process of a session maps it.
#pragma once

#include <cstdint>

#include "platform/machine/machine_state.h"

namespace pc {

inline constexpr int kDriveCount = 26;
inline constexpr int kHostPathMax = 1024;  // a drive's host folder, resolved
inline constexpr int kDosDirMax = 68;      // a current directory without drive and leading "\"
inline constexpr int kDosNameMax = 80;     // a DOS path given to exec
inline constexpr int kTailMax = 128;       // a command tail (the PSP holds 127 bytes)
inline constexpr int kMaxPrograms = 32;    // nesting depth of running programs
inline constexpr int kMaxDiskFaults = 8;

// Memory of a program: its PSP, its code and its data group (data, stack, the transfer area of
// the dos_api wrappers and the near heap), in paragraphs. A child loaded by exec takes the same,
// so each level of nesting leaves its children less room.
inline constexpr uint16_t kPspParagraphs = 0x10;
inline constexpr uint16_t kCodeParagraphs = 0x400;   // 16 KiB
inline constexpr uint16_t kDataParagraphs = 0x1000;  // 64 KiB data group
inline constexpr uint16_t kImageParagraphs = kPspParagraphs + kCodeParagraphs + kDataParagraphs;
inline constexpr uint16_t kInterpreterParagraphs = 0x180;  // COMMAND.COM while it runs a line
inline constexpr uint16_t kEnvironmentParagraphs = 0x40;   // 1 KiB environment blocks
// Inside the data group: the transfer area, then the near heap up to the end of the group.
inline constexpr uint16_t kTransferOffset = 0x0100;
inline constexpr uint16_t kTransferBytes = 0x1000;
inline constexpr uint16_t kNearHeapOffset = kTransferOffset + kTransferBytes;
inline constexpr uint32_t kNearHeapBytes = 0x10000 - kNearHeapOffset;

// MCB owners with a meaning of their own.
inline constexpr uint16_t kOwnerFree = 0;
inline constexpr uint16_t kOwnerSystem = 8;

inline constexpr uint16_t kArenaSystemSegment = 0x0070;  // first MCB: the system area
inline constexpr uint16_t kArenaEndSegment = 0xA000;     // 640 KiB

struct DriveState {
  uint8_t mapped = 0;
  char host_root[kHostPathMax] = {};  // real path of the folder, no trailing "/"
  char cwd[kDosDirMax] = {};          // "PICS\NEW", upper case, empty at the root
};

// One item of the --fail-disk rule.
enum class DiskFaultKind : uint8_t {
  none,
  read_nth,
  write_nth,
  read_name,
  write_name,
  disk_full,
  kill_nth,
  hold_nth,
  stray_nth,
  no_tmpfile
};
struct DiskFault {
  DiskFaultKind kind = DiskFaultKind::none;
  uint32_t number = 0;  // the N of read:N / write:N / kill:N / hold:N / stray:N, the bytes of full:N
  char name[13] = {};   // the 8.3 name of read:NAME / write:NAME, upper case
};

struct DosState {
  uint8_t current_drive = 2;  // 0 = A:
  uint8_t last_drive = 5;     // what 0Eh answers: drives A: to E: by default
  DriveState drives[kDriveCount];

  uint16_t arena_first = kArenaSystemSegment;  // segment of the first MCB
  uint16_t master_environment = 0;             // segment of the system's environment block

  // The programs running, outermost first (PSP segments); blocks owned by a PSP not listed here
  // are left over from a program that ended and are freed.
  uint16_t program_psp[kMaxPrograms] = {};
  uint8_t program_count = 0;

  // Exec hand-off: the parent has allocated the child's environment and image blocks.
  uint8_t exec_pending = 0;
  uint16_t exec_psp = 0;          // segment of the child's image block (its PSP)
  uint16_t exec_environment = 0;  // segment of its environment copy
  uint16_t exec_parent_psp = 0;
  char exec_tail[kTailMax] = {};  // the command tail as given, leading blank included

  // 4Dh: the code of the last child, and how it ended (0 normally, 1 Ctrl-Break, 2 critical error).
  uint8_t last_exit_code = 0;
  uint8_t last_exit_type = 0;
  uint8_t ending_type = 0;  // set by the program that is ending abnormally, read by exec
  // The running program did not end by itself: inside its Ctrl+Break (23h) or critical-error
  // (24h) handler, by Abort, a fault, or the machine's end (a signal, a key, the window, the time
  // limit). The files it was still making are dropped, not put in place.
  uint8_t ended_abnormally = 0;

  DiskFault faults[kMaxDiskFaults];
  uint8_t fault_count = 0;
  uint32_t reads_done = 0;     // file reads so far this session (for read:N)
  uint32_t writes_done = 0;    // file writes so far (for write:N)
  uint64_t bytes_written = 0;  // for full:N

  int64_t date_base_seconds = 0;  // host calendar time at machine creation (the machine clock's 0)
};

// DOS's record in the machine's region.
inline DosState& dos_state(MachineState& m) {
  return layer_state<DosState>(m.dos);
}
inline const DosState& dos_state(const MachineState& m) {
  return layer_state<DosState>(m.dos);
}

}  // namespace pc
