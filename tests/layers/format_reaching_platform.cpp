// SPDX-License-Identifier: MIT
// A format that reaches into the platform: it must not build.
#include "formats/program_file.h"
#include "platform/pc.h"
