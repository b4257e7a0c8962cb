// SPDX-License-Identifier: MIT
// Making and removing folders (int 21h 39h, 3Ah) inside the folders of the drives. A folder goes
// only when it is empty on the host as well (a host's hidden entries keep it), and never the root
// or a drive's current directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

uint16_t make_folder(const std::string& path) {
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = resolve_dos_path(dos_state(machine()), path, found, &parsed)) return error;
  if (parsed.parts.empty() || found.exists || device_of_name(parsed.parts.back()) != DosDevice::none) {
    return kDosAccessDenied;
  }
  if (mkdir(found.host.c_str(), 0755) != 0) return errno == ENOENT ? kDosPathNotFound : kDosAccessDenied;
  return kDosOk;
}

bool is_current_directory(const DosPath& parsed) {
  const DosState& dos = dos_state(machine());
  std::string joined;
  for (const std::string& part : parsed.parts) joined += (joined.empty() ? "" : "\\") + part;
  return joined == dos.drives[parsed.drive].cwd;
}

uint16_t remove_folder(const std::string& path) {
  HostPath found;
  DosPath parsed;
  if (const uint16_t error = resolve_dos_path(dos_state(machine()), path, found, &parsed)) return error;
  if (!found.exists || !found.is_dir) return kDosPathNotFound;
  if (parsed.parts.empty()) return kDosAccessDenied;
  if (is_current_directory(parsed)) return kDosCurrentDirectory;
  struct stat st;
  if (lstat(found.entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosAccessDenied;
  if (rmdir(found.entry.c_str()) != 0) return kDosAccessDenied;
  return kDosOk;
}

}  // namespace

void folder_service(Registers& r) {
  const std::string path = read_asciz(MK_FP(r.ds, r.dx));
  set_result(r, r.ah() == 0x39 ? make_folder(path) : remove_folder(path));
}

}  // namespace pc
