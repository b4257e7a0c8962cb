// SPDX-License-Identifier: MIT
// What a program may include: the machine's interface, the programs' own folders and formats/.
#include "formats/program_file.h"
#include "platform/cp437.h"
#include "platform/dos/dos_api.h"
#include "platform/pc.h"
#include "programs/console/console.h"
