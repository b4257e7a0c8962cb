# SPDX-License-Identifier: MIT
# Reads the program list (programs/programs.cmake) and makes from it, at configure time, what
# must agree with it: the entries' header, pc's table of modules, and the lists the build's
# folders walk. Included by the top-level CMakeLists.txt before any folder, so every folder sees:
#   BH_PROGRAMS           the modules' names, in the list's order
#   BH_PROGRAM_FOLDERS    the folders under programs/ that make them, each once
#   BH_PROGRAM_LIBRARIES  the libraries that hold the entries, each once
#   BH_DISK_PROGRAMS      "DOS_NAME=module" for every program file of the disk
#   BH_GENERATED_INCLUDE  where programs/entries.h is made
#   BH_PROGRAM_TABLE      the made source of issue_programs() (host/launcher/issue_programs.h)
set(BH_PROGRAMS)
set(BH_PROGRAM_FOLDERS)
set(BH_PROGRAM_LIBRARIES)
set(BH_DISK_PROGRAMS)
set(bh_entries "")
set(bh_table "")

function(bh_program name)
  cmake_parse_arguments(P "" "FOLDER;LIBRARY;ABOUT" "DISK" ${ARGN})
  if(NOT P_FOLDER OR NOT P_LIBRARY OR NOT P_ABOUT OR P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "bh_program(${name}): FOLDER, LIBRARY and ABOUT are wanted (and DISK names only)")
  endif()
  if(name IN_LIST BH_PROGRAMS)
    message(FATAL_ERROR "bh_program(${name}): the name is in the list twice")
  endif()
  foreach(dos_name ${P_DISK})
    foreach(entry ${BH_DISK_PROGRAMS})
      string(REGEX REPLACE "=.*" "" taken ${entry})
      string(TOUPPER "${taken}" taken)
      string(TOUPPER "${dos_name}" wanted)
      if(taken STREQUAL wanted)
        message(FATAL_ERROR "bh_program(${name}): the disk already has a program file ${dos_name}")
      endif()
    endforeach()
    list(APPEND BH_DISK_PROGRAMS "${dos_name}=${name}")
  endforeach()
  list(APPEND BH_PROGRAMS ${name})
  list(APPEND BH_PROGRAM_FOLDERS ${P_FOLDER})
  list(REMOVE_DUPLICATES BH_PROGRAM_FOLDERS)
  list(APPEND BH_PROGRAM_LIBRARIES ${P_LIBRARY})
  list(REMOVE_DUPLICATES BH_PROGRAM_LIBRARIES)
  string(APPEND bh_entries "int ${name}_main(int argc, char** argv);  // ${P_ABOUT}\n")
  string(APPEND bh_table "    ProgramModule{\"${name}\", ${name}_main},\n")
  foreach(var BH_PROGRAMS BH_PROGRAM_FOLDERS BH_PROGRAM_LIBRARIES BH_DISK_PROGRAMS bh_entries bh_table)
    set(${var} "${${var}}" PARENT_SCOPE)
  endforeach()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/programs.cmake)

set(BH_GENERATED_INCLUDE ${CMAKE_BINARY_DIR}/generated/include)
set(BH_PROGRAM_TABLE ${CMAKE_BINARY_DIR}/generated/issue_programs.cpp)
# Both are rewritten only when the list changes, so a configure run rebuilds nothing otherwise.
file(CONFIGURE OUTPUT ${BH_GENERATED_INCLUDE}/programs/entries.h CONTENT [=[
// SPDX-License-Identifier: MIT
// Made by the build from programs/programs.cmake: do not edit.
// The entries of the issue's programs, each a module of the one executable. DOS calls an entry
// with the DOS command line split into words (argv[0] is the program's DOS path).
#pragma once

@bh_entries@]=] @ONLY)
file(CONFIGURE OUTPUT ${BH_PROGRAM_TABLE} CONTENT [=[
// SPDX-License-Identifier: MIT
// Made by the build from programs/programs.cmake: do not edit.
#include <array>

#include "host/launcher/issue_programs.h"
#include "programs/entries.h"

namespace pc {
namespace {

// The names the disk's program files give and `pc NAME` takes.
constexpr std::array kIssuePrograms = {
@bh_table@};

}  // namespace

std::span<const ProgramModule> issue_programs() {
  return kIssuePrograms;
}

}  // namespace pc
]=] @ONLY)
