# SPDX-License-Identifier: MIT
# The page: the launcher, the machine and the programs compiled to WebAssembly by emscripten, with
# the page's front end (host/web). Built by scripts/web.sh into build/web/, from the native build's
# ROM fonts and disk (BH_HOST_BUILD), which tools of this host make.
if(NOT BH_HOST_BUILD)
  message(FATAL_ERROR "BH_HOST_BUILD: the native build whose fonts and disk the page takes")
endif()
set(BH_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "where the page goes")
set(BH_WEB_DISK ${CMAKE_BINARY_DIR}/disk CACHE PATH "the disk as the page holds it (scripts/web.sh fills it)")

# C++ exceptions end programs (ProgramEnded); Asyncify winds through their landing pads.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(${CMAKE_SOURCE_DIR})
# The page has one thread: what links Threads links nothing here.
add_library(Threads::Threads INTERFACE IMPORTED)
# Tests belong to the native build.
function(bh_test)
endfunction()

add_subdirectory(${CMAKE_SOURCE_DIR}/formats ${CMAKE_BINARY_DIR}/formats)
add_subdirectory(${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/platform)

file(GLOB web_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(bh05 ${web_sources}
  ${CMAKE_SOURCE_DIR}/host/launcher/pc.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/options.cpp
  ${CMAKE_SOURCE_DIR}/host/launcher/session.cpp
  ${CMAKE_SOURCE_DIR}/host/frontend/sdl_view.cpp)
# The launcher's main() is the page's web_run; the page itself has no entry of its own.
set_source_files_properties(${CMAKE_SOURCE_DIR}/host/launcher/pc.cpp PROPERTIES COMPILE_DEFINITIONS main=launcher_main)
target_link_libraries(bh05 PRIVATE platform)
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

# The page's own files beside the program.
foreach(file index.html page.js page.css)
  configure_file(${CMAKE_SOURCE_DIR}/host/web/${file} ${BH_WEB_OUT}/${file} COPYONLY)
endforeach()
