// SPDX-License-Identifier: MIT
// A layer's source that includes a header of a layer above it (BH_PROBE_HEADER): it must not build.
#include BH_PROBE_HEADER
