// SPDX-License-Identifier: MIT
// The last word of a process that dies of a fault: one line on standard error naming the program
// that was running and the signal, written from the signal handler with write(2) alone.
#pragma once

#include <string_view>

namespace pc {

// Installs the report for SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT and SIGTRAP (once a process),
// before whatever handler was there, which then runs as before.
void install_fatal_signal_report();

// The program the report names (its DOS name, without drive and folders); empty: none.
void set_running_program_name(std::string_view name);

// "SIGSEGV" and so on, or "" for a signal it does not know.
const char* signal_name(int signal);

}  // namespace pc
