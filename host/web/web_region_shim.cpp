// SPDX-License-Identifier: MIT
// The machine's region in the page, until the machine is an ordinary allocation: an anonymous
// file of the page's memory file system stands in for the memfd, and no hole is ever punched (the
// region is cleared by hand).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern "C" int memfd_create(const char*, unsigned) {
  const int fd = open("/tmp/machine-region", O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) unlink("/tmp/machine-region");
  return fd;
}

extern "C" int fallocate(int, int, off_t, off_t) {
  errno = EOPNOTSUPP;
  return -1;
}
