# SPDX-License-Identifier: MIT
# For the tests' shell scripts, as tests/support/wait_for.h gives the C++ ones (kShellWaitFor):
# `wait_for SECONDS COMMAND...` runs COMMAND until it succeeds, at most SECONDS long; it fails when
# the time is up.
wait_for() { s=$1; shift; end=$(( $(date +%s) + s )); until "$@"; do [ $(date +%s) -ge $end ] && return 1; sleep 0.02; done; }
