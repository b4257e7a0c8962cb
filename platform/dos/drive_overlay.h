// SPDX-License-Identifier: MIT
// Files the host shows in a drive's folder in place of one of its entries: a picture of today
// the viewer cannot read is shown as the GIF87a the host made of it (kept in a private folder of
// the host's), under the entry's short name with the extension GIF. The person's folder and file
// are never written; every other entry of the folder stays as it is.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// Shows `shown` (a host file) in the folder `folder` (a real path) in place of its entry
// `host_name`. Folders listed before keep no stale listing.
void overlay_entry(const std::string& folder, const std::string& host_name, const std::string& shown);

// The host file shown in place of `host_name` of `folder`; empty when there is none.
std::string overlay_of(const std::string& folder, const std::string& host_name);

// Changes each time an entry is overlaid: a listing made before is made again.
uint64_t overlay_generation();

}  // namespace pc
