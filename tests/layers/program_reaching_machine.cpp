// SPDX-License-Identifier: MIT
// A program that reaches past the interface into the machine: it must not build.
#include "platform/machine/machine.h"
#include "platform/pc.h"
