// SPDX-License-Identifier: MIT
// libtermkey's functions the terminal's front end calls, loaded when the terminal is chosen.
#include <termkey.h>

#include "platform/lazy/lazy_library.h"

namespace {
pc::LazyLibrary termkey("libtermkey.so.1");
}  // namespace

using pc::lazy_function;

TermKey* termkey_new(int fd, int flags) {
  return lazy_function<&termkey_new>(termkey, "termkey_new")(fd, flags);
}
TermKey* termkey_new_abstract(const char* term, int flags) {
  return lazy_function<&termkey_new_abstract>(termkey, "termkey_new_abstract")(term, flags);
}
void termkey_destroy(TermKey* tk) {
  lazy_function<&termkey_destroy>(termkey, "termkey_destroy")(tk);
}
int termkey_get_waittime(TermKey* tk) {
  return lazy_function<&termkey_get_waittime>(termkey, "termkey_get_waittime")(tk);
}
void termkey_set_waittime(TermKey* tk, int msec) {
  lazy_function<&termkey_set_waittime>(termkey, "termkey_set_waittime")(tk, msec);
}
int termkey_get_canonflags(TermKey* tk) {
  return lazy_function<&termkey_get_canonflags>(termkey, "termkey_get_canonflags")(tk);
}
void termkey_set_canonflags(TermKey* tk, int flags) {
  lazy_function<&termkey_set_canonflags>(termkey, "termkey_set_canonflags")(tk, flags);
}
TermKeyResult termkey_getkey(TermKey* tk, TermKeyKey* key) {
  return lazy_function<&termkey_getkey>(termkey, "termkey_getkey")(tk, key);
}
TermKeyResult termkey_getkey_force(TermKey* tk, TermKeyKey* key) {
  return lazy_function<&termkey_getkey_force>(termkey, "termkey_getkey_force")(tk, key);
}
TermKeyResult termkey_advisereadable(TermKey* tk) {
  return lazy_function<&termkey_advisereadable>(termkey, "termkey_advisereadable")(tk);
}
size_t termkey_push_bytes(TermKey* tk, const char* bytes, size_t len) {
  return lazy_function<&termkey_push_bytes>(termkey, "termkey_push_bytes")(tk, bytes, len);
}
