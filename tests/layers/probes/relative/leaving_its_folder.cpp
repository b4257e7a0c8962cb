// SPDX-License-Identifier: MIT
// A program's source that reaches the machine by a relative path out of its folder: the include
// check must refuse it.
#include "../../platform/machine/host_wait.h"
