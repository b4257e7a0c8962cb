// SPDX-License-Identifier: MIT
// File handles and the file services of int 21h. Handles 0-4 are the console, AUX and PRN;
// 5-19 are host files opened through the drive mapping. A failing host read or write (or one the
// --fail-disk rule fails) is a critical error for the program's int 24h handler; a full disk gives
// a short write, as DOS reports it.
//
// A file that create makes is written as a new file beside its name, a file of no name where the
// host can make one, and takes the name's place only when the program closes it and every write
// to it went through whole (or the program ends by itself without closing it): until then the
// name keeps what it held. A write that failed or fell short, a program broken off (Ctrl+Break,
// Abort, a fault, the machine's end by a signal, a key, the window or the time limit), or a
// process killed meanwhile leaves the old file as it was and nothing of the new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drafts.h"
#include "platform/dos/drives.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

OpenFile* files() {
  return dos_process().files;
}

DosState& dos() {
  return dos_state(machine());
}

OpenFile* file_of(uint16_t handle) {
  if (handle < kFirstFileHandle || handle >= kMaxHandles || !files()[handle].in_use()) return nullptr;
  return &files()[handle];
}

bool is_device(uint16_t handle) {
  return handle < kFirstFileHandle;
}

uint8_t attributes_of(const struct stat& st, const std::string& host_name) {
  uint8_t attributes = 0;
  if (S_ISDIR(st.st_mode)) {
    attributes |= kAttrDirectory;
  } else {
    attributes |= kAttrArchive;
  }
  if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
  if (!host_name.empty() && host_name[0] == '.') attributes |= kAttrHidden;
  return attributes;
}

std::string base_name(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// A free handle for `file`, or error 4 (and its descriptor closed).
uint16_t take_handle(OpenFile file, uint16_t& handle) {
  for (int h = kFirstFileHandle; h < kMaxHandles; ++h) {
    if (files()[h].in_use()) continue;
    file.owner = current_program().psp;
    files()[h] = std::move(file);
    handle = static_cast<uint16_t>(h);
    return kDosOk;
  }
  if (file.fd >= 0) close(file.fd);
  return kDosTooManyFiles;
}

// Opens a host file only when it is a plain file: a FIFO or a device node would block or act.
// O_NONBLOCK keeps a FIFO put in its place meanwhile from hanging the open; it is cleared after.
int open_regular(const std::string& host, int flags, mode_t mode, int& error) {
  const int fd = open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = EACCES;
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string folder_of(const std::string& host) {
  const std::size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : host.substr(0, slash);
}

// A new file in `folder` to be written before it takes a name: without a name when the host file
// system can make one (a killed process then leaves nothing), else under a hidden name.
int open_draft(const std::string& folder, mode_t mode, std::string& draft, int& error) {
  int fd = -1;
  if (!disk_without_tmpfile(dos())) {
    fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd >= 0) {
      hold_draft(fd);  // for the moment it has a name, between the link and the rename
      return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = errno;
      return -1;
    }
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    draft = draft_name_in(folder, attempt);
    fd = open(draft.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    error = errno;
    draft.clear();
    return -1;
  }
  hold_draft(fd);
  return fd;
}

// Puts a finished new file in its name's place in one step: the name holds the old file or the
// whole new one at every moment.
bool put_in_place(OpenFile& f) {
  const std::string folder = folder_of(f.replaces);
  if (f.draft.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(f.fd);
    for (int attempt = 0; attempt < 100 && f.draft.empty(); ++attempt) {
      const std::string name = draft_name_in(folder, attempt);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        f.draft = name;
      } else if (errno != EEXIST) {
        return false;
      }
    }
    if (f.draft.empty()) return false;
  }
  if (std::rename(f.draft.c_str(), f.replaces.c_str()) != 0) return false;
  f.draft.clear();
  return true;
}

uint16_t error_of_errno(int error, uint16_t otherwise) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EROFS:
      return kDosAccessDenied;
    case EMFILE:
    case ENFILE:
      return kDosTooManyFiles;
    default:
      return otherwise;
  }
}

// The path of DS:DX (or another pointer) found on the host.
uint16_t path_at(FarPtr at, HostPath& found, DosPath* parsed = nullptr) {
  return resolve_dos_path(dos(), read_asciz(at), found, parsed);
}

DosDevice device_named(const DosPath& parsed) {
  return parsed.parts.empty() ? DosDevice::none : device_of_name(parsed.parts.back());
}

void open_device(Registers& r, DosDevice device, const DosPath& parsed) {
  OpenFile file;
  file.device = device;
  file.access = kOpenReadWrite;
  file.drive = parsed.drive;
  file.name = parsed.parts.back();
  uint16_t handle = 0;
  if (const uint16_t error = take_handle(std::move(file), handle)) return set_result(r, error);
  r.ax = handle;
  r.set_carry(false);
}

void open_file(Registers& r, bool create, bool only_new) {
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = path_at(MK_FP(r.ds, r.dx), found, &parsed)) return set_result(r, error);
  if (const DosDevice device = device_named(parsed); device != DosDevice::none) {
    if (!create && (r.al() & 0x07) > kOpenReadWrite) return set_result(r, 12);
    return open_device(r, device, parsed);
  }
  if (found.exists && !found.is_regular) return set_result(r, kDosAccessDenied);
  int fd = -1;
  uint8_t access = kOpenReadWrite;
  if (create) {
    if (found.exists && only_new) return set_result(r, 80);  // file exists
    if (parsed.parts.empty()) return set_result(r, kDosPathNotFound);
    mode_t mode = (r.cx & kAttrReadOnly) ? 0444 : 0644;
    int error = 0;
    if (found.exists) {
      // Only a file that could be overwritten is replaced; the new one keeps its permissions. A
      // file DOS shows as read-only is never replaced, whoever runs the machine (root opens it).
      const int old = open_regular(found.host, O_WRONLY | O_NOFOLLOW, 0, error);
      if (old < 0) return set_result(r, error_of_errno(error, kDosAccessDenied));
      struct stat st;
      const bool seen = fstat(old, &st) == 0;
      close(old);
      if (!seen || !(st.st_mode & S_IWUSR)) return set_result(r, kDosAccessDenied);
      if (!(r.cx & kAttrReadOnly)) mode = st.st_mode & 07777;
    }
    std::string draft;
    fd = open_draft(folder_of(found.host), mode, draft, error);
    if (fd < 0) return set_result(r, error_of_errno(error, kDosAccessDenied));
    if (found.exists) fchmod(fd, mode);
    OpenFile file;
    file.fd = fd;
    file.access = access;
    file.drive = parsed.drive;
    file.name = found.name;
    file.replaces = found.host;
    file.draft = draft;
    uint16_t handle = 0;
    if (const uint16_t taken = take_handle(std::move(file), handle)) {
      if (!draft.empty()) unlink(draft.c_str());
      return set_result(r, taken);
    }
    r.ax = handle;
    r.set_carry(false);
    return;
  } else {
    if (!found.exists) return set_result(r, kDosFileNotFound);
    access = r.al() & 0x07;
    if (access > kOpenReadWrite) return set_result(r, 12);  // invalid access code
    const int flags = access == kOpenRead ? O_RDONLY : access == kOpenWrite ? O_WRONLY : O_RDWR;
    int error = 0;
    fd = open_regular(found.host, flags, 0, error);
    if (fd < 0) return set_result(r, error_of_errno(error, kDosAccessDenied));
    // A read-only file opens for reading only, as on DOS, even where the host would let root write.
    struct stat st;
    if (access != kOpenRead && (fstat(fd, &st) != 0 || !(st.st_mode & S_IWUSR))) {
      close(fd);
      return set_result(r, kDosAccessDenied);
    }
  }
  OpenFile file;
  file.fd = fd;
  file.access = access;
  file.drive = parsed.drive;
  file.name = found.name;
  uint16_t handle = 0;
  if (const uint16_t error = take_handle(std::move(file), handle)) return set_result(r, error);
  r.ax = handle;
  r.set_carry(false);
}

void close_handle(Registers& r) {
  if (is_device(r.bx)) return set_result(r, kDosOk);
  OpenFile* f = file_of(r.bx);
  if (!f) return set_result(r, kDosInvalidHandle);
  // A file that a write failed on is dropped: the program has been told already.
  const bool placed = f->replaces.empty() || f->spoiled || put_in_place(*f);
  discard_open_file(*f);
  set_result(r, placed ? kDosOk : kDosAccessDenied);
}

void read_device(Registers& r) {
  const FarPtr buffer = MK_FP(r.ds, r.dx);
  if (r.bx != kStdin) {
    r.ax = 0;  // AUX and PRN give nothing; output handles read as empty
    r.set_carry(false);
    return;
  }
  std::vector<uint8_t> data(r.cx);
  if (const std::optional<std::size_t> got = console_read_redirected(data.data(), data.size())) {
    copy_to_far(buffer, data.data(), *got);
    r.ax = static_cast<uint16_t>(*got);
    r.set_carry(false);
    return;
  }
  // The console reads a whole line, as DOS's cooked mode does, ending it with CR LF.
  std::string line = console_read_line(126);
  line += "\r\n";
  const std::size_t n = std::min<std::size_t>(line.size(), r.cx);
  copy_to_far(buffer, reinterpret_cast<const uint8_t*>(line.data()), n);
  r.ax = static_cast<uint16_t>(n);
  r.set_carry(false);
}

// A device opened by name works as the handle of that device.
uint16_t standard_handle_of(DosDevice device) {
  switch (device) {
    case DosDevice::con:
      return kStdout;
    case DosDevice::prn:
      return kStdprn;
    default:
      return kStdaux;  // NUL and AUX: nothing comes, what is written goes nowhere
  }
}

void read_file(Registers& r) {
  if (is_device(r.bx)) return read_device(r);
  OpenFile* f = file_of(r.bx);
  if (!f) return set_result(r, kDosInvalidHandle);
  if (f->device != DosDevice::none) {
    if (f->device != DosDevice::con) {
      r.ax = 0;
      r.set_carry(false);
      return;
    }
    Registers console = r;
    console.bx = kStdin;
    read_device(console);
    r.ax = console.ax;
    r.set_carry(false);
    return;
  }
  if (f->access == kOpenWrite) return set_result(r, kDosAccessDenied);
  std::vector<uint8_t> data(r.cx);
  for (;;) {
    const bool injected = disk_fault_on_read(dos(), f->name);
    ssize_t n = -1;
    if (!injected) {
      do {
        n = read(f->fd, data.data(), data.size());
      } while (n < 0 && errno == EINTR);
      if (n >= 0) {
        copy_to_far(MK_FP(r.ds, r.dx), data.data(), static_cast<std::size_t>(n));
        r.ax = static_cast<uint16_t>(n);
        r.set_carry(false);
        return;
      }
      if (errno == EISDIR || errno == EBADF) return set_result(r, kDosAccessDenied);
    }
    const uint8_t answer = critical_error(false, f->drive, 0x0B);  // read fault
    if (answer == 1) continue;
    if (answer == 0) {
      r.ax = 0;
      r.set_carry(false);
      return;
    }
    return set_result(r, kDosFailOnInt24);
  }
}

void write_device(Registers& r) {
  std::vector<uint8_t> data(r.cx);
  copy_from_far(data.data(), MK_FP(r.ds, r.dx), data.size());
  if (r.bx != kStdin) console_write(r.bx, data.data(), data.size());
  r.ax = r.cx;
  r.set_carry(false);
}

void write_file(Registers& r) {
  if (is_device(r.bx)) return write_device(r);
  OpenFile* f = file_of(r.bx);
  if (!f) return set_result(r, kDosInvalidHandle);
  if (f->device != DosDevice::none) {
    Registers device = r;
    device.bx = standard_handle_of(f->device);
    write_device(device);
    r.ax = device.ax;
    r.set_carry(false);
    return;
  }
  if (f->access == kOpenRead) return set_result(r, kDosAccessDenied);
  f->written = true;
  if (r.cx == 0) {
    // A write of nothing sets the file's end at the file pointer.
    const off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f->fd, at) != 0) {
      f->spoiled = true;
      return set_result(r, kDosAccessDenied);
    }
    r.ax = 0;
    r.set_carry(false);
    return;
  }
  std::vector<uint8_t> data(r.cx);
  copy_from_far(data.data(), MK_FP(r.ds, r.dx), data.size());
  for (;;) {
    const bool injected = disk_fault_on_write(dos(), f->name);
    uint8_t fault = 0x0A;  // write fault
    if (!injected) {
      const std::size_t room = disk_room(dos(), static_cast<uint32_t>(data.size()));
      std::size_t done = 0;
      int error = 0;
      while (done < room) {
        const ssize_t n = write(f->fd, data.data() + done, room - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          error = n < 0 ? errno : ENOSPC;
          break;
        }
        done += static_cast<std::size_t>(n);
      }
      note_bytes_written(dos(), static_cast<uint32_t>(done));
      if (done < data.size()) f->spoiled = true;
      if (error == 0 || error == ENOSPC || error == EDQUOT || error == EFBIG || done > 0) {
        r.ax = static_cast<uint16_t>(done);  // a full disk: fewer bytes than asked, no error
        r.set_carry(false);
        return;
      }
      if (error == EBADF) return set_result(r, kDosAccessDenied);
      if (error == EROFS) fault = 0x00;  // write protected
    }
    // Spoiled unless a retry goes through: the handler, or DOS after it, may end the program.
    const bool was_spoiled = f->spoiled;
    f->spoiled = true;
    const uint8_t answer = critical_error(true, f->drive, fault);
    if (answer == 1) {
      f->spoiled = was_spoiled;
      continue;
    }
    if (answer == 0) {
      r.ax = 0;
      r.set_carry(false);
      return;
    }
    return set_result(r, kDosFailOnInt24);
  }
}

void seek_file(Registers& r) {
  OpenFile* f = file_of(r.bx);
  if (is_device(r.bx) || (f && f->device != DosDevice::none)) {
    r.ax = r.dx = 0;
    r.set_carry(false);
    return;
  }
  if (!f) return set_result(r, kDosInvalidHandle);
  if (r.al() > kSeekEnd) return set_result(r, kDosInvalidFunction);
  const int32_t offset = static_cast<int32_t>((static_cast<uint32_t>(r.cx) << 16) | r.dx);
  const int whence = r.al() == kSeekSet ? SEEK_SET : r.al() == kSeekCurrent ? SEEK_CUR : SEEK_END;
  const off_t at =
      lseek(f->fd, r.al() == kSeekSet ? static_cast<off_t>(static_cast<uint32_t>(offset)) : offset, whence);
  if (at < 0) return set_result(r, 25);  // seek error
  r.ax = static_cast<uint16_t>(at & 0xFFFF);
  r.dx = static_cast<uint16_t>((at >> 16) & 0xFFFF);
  r.set_carry(false);
}

// Deleting a link removes the link, never what it points at.
void delete_file(Registers& r) {
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = path_at(MK_FP(r.ds, r.dx), found, &parsed)) return set_result(r, error);
  if (device_named(parsed) != DosDevice::none) return set_result(r, kDosAccessDenied);
  if (!found.exists) return set_result(r, kDosFileNotFound);
  if (found.is_dir) return set_result(r, kDosAccessDenied);
  struct stat st;
  if (lstat(found.entry.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    return set_result(r, kDosAccessDenied);
  }
  if (unlink(found.entry.c_str()) != 0) return set_result(r, error_of_errno(errno, kDosAccessDenied));
  set_result(r, kDosOk);
}

void file_attributes(Registers& r) {
  HostPath found;
  if (const uint16_t error = path_at(MK_FP(r.ds, r.dx), found)) return set_result(r, error);
  if (!found.exists) return set_result(r, kDosFileNotFound);
  struct stat st;
  if (stat(found.host.c_str(), &st) != 0) return set_result(r, kDosFileNotFound);
  if (r.al() == 0) {
    r.cx = attributes_of(st, base_name(found.host));
    r.ax = r.cx;
    r.set_carry(false);
    return;
  }
  if (r.al() != 1) return set_result(r, kDosInvalidFunction);
  if (r.cx & (kAttrVolume | kAttrDirectory)) return set_result(r, kDosAccessDenied);
  // Only read-only has a host meaning; hidden, system and archive are accepted and forgotten.
  if (!found.is_dir) {
    const mode_t mode = (r.cx & kAttrReadOnly) ? (st.st_mode & ~0222) : (st.st_mode | S_IWUSR);
    if (chmod(found.host.c_str(), mode & 07777) != 0) return set_result(r, kDosAccessDenied);
  }
  set_result(r, kDosOk);
}

void device_control(Registers& r) {
  if (r.al() == 0x00 || r.al() == 0x01) {
    if (is_device(r.bx)) {
      static constexpr uint16_t kInfo[] = {0x80D3, 0x80D3, 0x80D3, 0x80C0, 0xA0C0};
      if (r.al() == 0) r.dx = kInfo[r.bx];
      r.ax = r.dx;
      r.set_carry(false);
      return;
    }
    OpenFile* f = file_of(r.bx);
    if (!f) return set_result(r, kDosInvalidHandle);
    static constexpr uint16_t kDeviceInfo[] = {0, 0x8084, 0x80D3, 0xA0C0, 0x80C0};  // -, NUL, CON, PRN, AUX
    if (r.al() == 0) {
      r.dx = f->device != DosDevice::none ? kDeviceInfo[static_cast<int>(f->device)]
                                          : static_cast<uint16_t>(f->drive | (f->written ? 0 : 0x40));
    }
    r.ax = r.dx;
    r.set_carry(false);
    return;
  }
  if (r.al() == 0x08) {  // removable media: A: and B: are
    if (r.bl() > kDriveCount) return set_result(r, kDosInvalidDrive);
    const uint8_t drive = r.bl() == 0 ? dos().current_drive : static_cast<uint8_t>(r.bl() - 1);
    if (!drive_mapped(dos(), drive)) return set_result(r, kDosInvalidDrive);
    r.ax = drive < 2 ? 0 : 1;
    r.set_carry(false);
    return;
  }
  set_result(r, kDosInvalidFunction);
}

void rename_file(Registers& r) {
  HostPath from, to;
  DosPath from_parsed, to_parsed;
  if (const uint16_t error = path_at(MK_FP(r.ds, r.dx), from, &from_parsed)) return set_result(r, error);
  if (!from.exists) return set_result(r, kDosFileNotFound);
  if (const uint16_t error = path_at(MK_FP(r.es, r.di), to, &to_parsed)) return set_result(r, error);
  if (from_parsed.drive != to_parsed.drive) return set_result(r, 17);  // not the same device
  if (device_named(from_parsed) != DosDevice::none) return set_result(r, kDosAccessDenied);
  if (to.exists || to_parsed.parts.empty() || device_named(to_parsed) != DosDevice::none) {
    return set_result(r, kDosAccessDenied);
  }
  // A link is renamed itself; what it points at stays where it is.
  if (std::rename(from.entry.c_str(), to.host.c_str()) != 0)
    return set_result(r, error_of_errno(errno, kDosAccessDenied));
  set_result(r, kDosOk);
}

void file_date(Registers& r) {
  OpenFile* f = file_of(r.bx);
  if (!f || f->fd < 0) return set_result(r, kDosInvalidHandle);
  if (r.al() == 0) {
    struct stat st;
    if (fstat(f->fd, &st) != 0) return set_result(r, kDosInvalidHandle);
    r.cx = dos_time_word(st.st_mtime);
    r.dx = dos_date_word(st.st_mtime);
    r.set_carry(false);
    return;
  }
  if (r.al() != 1) return set_result(r, kDosInvalidFunction);
  std::tm t{};
  t.tm_year = 80 + (r.dx >> 9);
  t.tm_mon = ((r.dx >> 5) & 0x0F) - 1;
  t.tm_mday = r.dx & 0x1F;
  t.tm_hour = r.cx >> 11;
  t.tm_min = (r.cx >> 5) & 0x3F;
  t.tm_sec = (r.cx & 0x1F) * 2;
  t.tm_isdst = -1;
  const time_t when = mktime(&t);
  const timespec times[2] = {{when, 0}, {when, 0}};
  if (futimens(f->fd, times) != 0) return set_result(r, kDosAccessDenied);
  set_result(r, kDosOk);
}

}  // namespace

uint16_t dos_time_word(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  if (local.tm_year < 80) return 0;
  return static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

uint16_t dos_date_word(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  if (local.tm_year < 80) return (1 << 5) | 1;  // 1-1-1980, the earliest date DOS has
  if (local.tm_year > 80 + 127) local.tm_year = 80 + 127;
  return static_cast<uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

void discard_open_file(OpenFile& f) {
  if (f.fd >= 0) close(f.fd);
  if (!f.draft.empty()) unlink(f.draft.c_str());
  f = OpenFile{};
}

// What a program leaves open when it ends is closed as DOS closes it; a file it was still making
// takes its name then only when every write went through and the program ended by itself (its
// return or 4Ch): a save broken off from outside leaves the old file.
void close_files_of(uint16_t psp) {
  const bool broken_off = dos().ended_abnormally != 0;
  for (OpenFile& f : dos_process().files) {
    if (!f.in_use() || f.owner != psp) continue;
    if (!f.replaces.empty() && !f.spoiled && !broken_off) put_in_place(f);
    discard_open_file(f);
  }
}

void file_service(Registers& r) {
  switch (r.ah()) {
    case 0x3C:
      return open_file(r, true, false);
    case 0x3D:
      return open_file(r, false, false);
    case 0x3E:
      return close_handle(r);
    case 0x3F:
      return read_file(r);
    case 0x40:
      return write_file(r);
    case 0x41:
      return delete_file(r);
    case 0x42:
      return seek_file(r);
    case 0x43:
      return file_attributes(r);
    case 0x44:
      return device_control(r);
    case 0x56:
      return rename_file(r);
    case 0x57:
      return file_date(r);
    case 0x5B:
      return open_file(r, true, true);
    default:
      return set_result(r, kDosInvalidFunction);
  }
}

}  // namespace pc
