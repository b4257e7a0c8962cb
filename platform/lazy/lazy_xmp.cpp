// SPDX-License-Identifier: MIT
// libxmp's functions the music player calls, loaded at the first (the window and the page make
// sound; headless and in the terminal the player never starts the library).
#include <xmp.h>

#include "platform/lazy/lazy_library.h"

namespace {
pc::LazyLibrary xmp("libxmp.so.4");
}  // namespace

using pc::lazy_function;

xmp_context xmp_create_context() {
  return lazy_function<&xmp_create_context>(xmp, "xmp_create_context")();
}
void xmp_free_context(xmp_context c) {
  lazy_function<&xmp_free_context>(xmp, "xmp_free_context")(c);
}
int xmp_load_module_from_memory(xmp_context c, const void* bytes, long size) {
  return lazy_function<&xmp_load_module_from_memory>(xmp, "xmp_load_module_from_memory")(c, bytes, size);
}
void xmp_release_module(xmp_context c) {
  lazy_function<&xmp_release_module>(xmp, "xmp_release_module")(c);
}
int xmp_start_player(xmp_context c, int rate, int format) {
  return lazy_function<&xmp_start_player>(xmp, "xmp_start_player")(c, rate, format);
}
int xmp_play_buffer(xmp_context c, void* buffer, int size, int loop) {
  return lazy_function<&xmp_play_buffer>(xmp, "xmp_play_buffer")(c, buffer, size, loop);
}
void xmp_end_player(xmp_context c) {
  lazy_function<&xmp_end_player>(xmp, "xmp_end_player")(c);
}
void xmp_get_module_info(xmp_context c, xmp_module_info* info) {
  lazy_function<&xmp_get_module_info>(xmp, "xmp_get_module_info")(c, info);
}
