// SPDX-License-Identifier: MIT
// The hidden names new files are written under before they take their own (where the file system
// makes no file of no name, or for the moment between the link and the rename): ".~dosPID-N.tmp"
// beside the target. A process holds a lock on each draft it writes, so a draft nobody holds whose
// process is gone was left by a run that was killed, and is removed when its folder is next seen.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The draft name of this process for `attempt` in `folder`.
std::string draft_name_in(const std::string& folder, int attempt);

// Marks the draft open on `fd` as this process's (a lock other runs see).
void hold_draft(int fd);

// Removes `name` in `folder` when it is a draft left by an ended run; true when it did.
bool remove_if_stale_draft(const std::string& folder, std::string_view name);

// Removes every draft of `folder` left by an ended run (when a drive is mapped to it).
void remove_stale_drafts(const std::string& folder);

}  // namespace pc
