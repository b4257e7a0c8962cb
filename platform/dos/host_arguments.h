// SPDX-License-Identifier: MIT
// Host file and folder names on the host's command line, handed to a DOS program as DOS names. A
// person starting a program from the Linux shell names files as the host has them
// ("~/pictures/holiday-photo.gif"); the program sees only 8.3 names of a drive ("D:\HOLIDA~1.GIF").
#pragma once

#include <string>
#include <vector>

#include "platform/dos/dos_state.h"

namespace pc {

// An argument that names an existing host file or folder (or a pattern in an existing folder) and
// either holds a "/" or is no 8.3 name becomes the DOS path of that file: on the drive whose folder
// holds it, or else on the first free drive from D:, mapped to the file's folder (to the folder
// itself when a folder is named). Every other argument is left as it is. The drives mapped are
// logged as "drive L: FOLDER".
std::vector<std::string> dos_arguments_from_host(DosState& dos, const std::vector<std::string>& arguments);

}  // namespace pc
