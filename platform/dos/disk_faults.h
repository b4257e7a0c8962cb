// SPDX-License-Identifier: MIT
// Injected disk errors for tests (--fail-disk=RULE). A rule is one or more items separated by
// commas:
//   read:N       the N-th file read of the session fails (reads are counted from 1 across all
//                programs; a retry is a read of its own)
//   write:N      the N-th file write fails
//   read:NAME    every read of the file NAME fails (an 8.3 name in any case, in any folder)
//   write:NAME   every write to the file NAME fails
//   full:N       the disk is full once N bytes have been written this session: a write gets
//                only what still fits, as DOS reports a full disk (no critical error)
//   kill:N       the process is killed (SIGKILL) at the N-th file write, before it writes: a
//                machine that loses its power in the middle of a save
//   hold:N       the N-th file write waits, before it writes, until the machine is ended (a
//                signal, a key, the window closed, the time limit): a save the machine's end
//                breaks off; "disk write N holds" goes to the event log as it starts to wait
//   stray:N      the N-th file write takes its buffer from past the first megabyte: a stray
//                access of the program in the middle of a save
//   no-tmpfile   the drives' file systems cannot make a file of no name (O_TMPFILE), as vfat
//                and NFS cannot: new files are written under hidden names until they are closed
// A failing read or write is a critical error: the program's int 24h handler is asked (read
// fault 0Bh or write fault 0Ah) and answers ignore, retry or fail.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_state.h"

namespace pc {

// Parses a rule into the state's fault list; an error names the item that is wrong.
std::optional<std::string> parse_fail_disk_rule(std::string_view rule, DosState& dos);

// Counts one file read (or write) of the file with the DOS name `name` and says whether the
// rule fails it. A write may also be held, broken off by a stray access, or kill the process.
bool disk_fault_on_read(DosState& dos, std::string_view name);
bool disk_fault_on_write(DosState& dos, std::string_view name);

// Whether the rule takes O_TMPFILE away (no-tmpfile).
bool disk_without_tmpfile(const DosState& dos);

// How many of `count` bytes fit on the disk under a full:N item, and noting bytes written.
uint32_t disk_room(const DosState& dos, uint32_t count);
void note_bytes_written(DosState& dos, uint32_t count);

}  // namespace pc
