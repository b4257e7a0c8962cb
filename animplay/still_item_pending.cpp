// SPDX-License-Identifier: MIT
// Until the picture readers are part of the player, a still-picture item ends the program with a
// file error report rather than being skipped in silence.
#include "animplay/reports.h"
#include "animplay/still_item.h"

namespace animplay {

void show_picture_item(PlayItem&) {
  file_error_report("Player can't show pictures of this kind yet:");
}

}  // namespace animplay
