# SPDX-License-Identifier: MIT
# The page: the launcher, the machine and the programs compiled to WebAssembly by emscripten, with
# the page's front end (host/web). Built by scripts/web.sh into build/web/, from the native build's
# ROM fonts and disk (BH_HOST_BUILD), which tools of this host make, and libxmp built from
# Debian's source for the page (BH_WEB_XMP).
if(NOT BH_HOST_BUILD)
  message(FATAL_ERROR "BH_HOST_BUILD: the native build whose fonts and disk the page takes")
endif()
set(BH_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "where the page goes")
set(BH_WEB_DISK ${CMAKE_BINARY_DIR}/disk CACHE PATH "the disk as the page holds it (scripts/web.sh fills it)")
set(BH_WEB_XMP ${CMAKE_SOURCE_DIR}/build/web-deps/xmp CACHE PATH "libxmp built for the page (scripts/web.sh)")

# C++ exceptions end programs (ProgramEnded); Asyncify winds through their landing pads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The page has one thread: what links Threads links nothing here.
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(PkgConfig::XMP STATIC IMPORTED)
set_target_properties(PkgConfig::XMP PROPERTIES IMPORTED_LOCATION ${BH_WEB_XMP}/lib/libxmp.a
  INTERFACE_INCLUDE_DIRECTORIES ${BH_WEB_XMP}/include
  # xmp.h includes emscripten.h inside its extern "C" block, where the C++ parts of that header
  # cannot be: included first, it is already there.
  INTERFACE_COMPILE_OPTIONS "SHELL:-include emscripten.h")
# Tests, their support and the tests' probe launchers belong to the native build (an empty target
# stands for each, for the build files that name them).
function(bh_test name)
  add_custom_target(${name})
endfunction()
function(bh_launcher name)
  add_custom_target(${name})
endfunction()
add_custom_target(pc)
add_library(bh_test_support INTERFACE)
set(GIF_LIB giflib-is-for-the-tests CACHE STRING "")

add_subdirectory(${CMAKE_SOURCE_DIR}/formats ${CMAKE_BINARY_DIR}/formats)
add_subdirectory(${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/platform)
add_subdirectory(${CMAKE_SOURCE_DIR}/programs ${CMAKE_BINARY_DIR}/programs)

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(bh05 ${web_sources}
  ${CMAKE_SOURCE_DIR}/host/launcher/launcher.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/options.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/session.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/installed_issue.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/command_help.cpp
  ${BH_PROGRAM_TABLE}
  ${CMAKE_SOURCE_DIR}/host/frontend/display_shape.cpp)
target_include_directories(bh05 PRIVATE ${CMAKE_SOURCE_DIR} ${BH_GENERATED_INCLUDE})
target_link_libraries(bh05 PRIVATE platform issue_programs)
set(web_link
  --no-entry
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=8388608
  -sDISABLE_EXCEPTION_CATCHING=0
  -sENVIRONMENT=web -sFORCE_FILESYSTEM
  "-sEXPORTED_FUNCTIONS=_malloc,_free"
  "-sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8"
  "--preload-file=${BH_WEB_DISK}@/disk")
target_link_options(bh05 PRIVATE ${web_link})
set_target_properties(bh05 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${BH_WEB_OUT} SUFFIX ".js"
  LINK_DEPENDS ${BH_WEB_DISK}.stamp)

# The page's own files beside the program (its page, style, icon and script modules), copied at
# each build.
file(GLOB page_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.html ${CMAKE_SOURCE_DIR}/host/web/*.js
  ${CMAKE_SOURCE_DIR}/host/web/*.css ${CMAKE_SOURCE_DIR}/host/web/*.svg)
foreach(source ${page_sources})
  get_filename_component(file ${source} NAME)
  add_custom_command(OUTPUT ${BH_WEB_OUT}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${BH_WEB_OUT}/${file}
    DEPENDS ${source})
  list(APPEND page_files ${BH_WEB_OUT}/${file})
endforeach()
add_custom_target(page_files ALL DEPENDS ${page_files})
