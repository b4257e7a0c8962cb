// SPDX-License-Identifier: MIT
// Starting programs: the modules of this executable that the disk's program files name, run as DOS
// children; the first program of a session, run by the launcher from its command interpreter.
#pragma once

#include <string>
#include <vector>

#include "platform/machine/program.h"

namespace pc {

// Runs a module as a program of the machine and waits for it, however it ends: with its own PSP
// (the blocks a parent's exec handed over, or blocks of its own), environment and DOS record, and
// what it held given back at its end. argv[0] is its DOS path. Returns its exit code (0-255).
int run_program_module(const ProgramModule& module, const std::vector<std::string>& argv);

// The module a host file names when it is a program file of ours, else null.
const ProgramModule* program_file_module(const std::string& host_path);

// The DOS path of a host file: its path on drive C: when it lies in C:'s folder, else C:\ and its
// file name.
std::string first_program_dos_path(const std::string& host_path);

// Runs a module as the first program of a session, under `dos_path`, and waits for it. Logs
// "start SHOWN ARGS" and "exit CODE". Returns its exit code; 255 when it does not fit in memory.
int start_first_program(const ProgramModule& module, const std::string& dos_path, const std::string& shown,
                        const std::vector<std::string>& args);

}  // namespace pc
