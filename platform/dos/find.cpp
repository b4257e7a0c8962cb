// SPDX-License-Identifier: MIT
// Find first and find next (4Eh/4Fh). The first call lists the folder once (with the short names
// of the listing) into a search slot of this process; the DTA's reserved bytes name the slot and
// the next entry, so find next goes on from there as DOS does.
#include <sys/stat.h>

#include <array>
#include <cstring>

#include "formats/byte_order.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

constexpr uint8_t kSearchMark = 0xB4;
// DTA: reserved bytes 0-20 are the search (mark, attributes, FCB pattern, next index, slot and its
// generation), then the found entry's attribute, time, date, size and name, as DOS lays them out.

FoundEntry entry_of(const std::string& host_path, const std::string& short_name,
                    const std::string& host_name) {
  FoundEntry e;
  e.name = short_name;
  struct stat st;
  if (stat(host_path.c_str(), &st) != 0) return e;
  if (S_ISDIR(st.st_mode)) {
    e.attributes = kAttrDirectory;
  } else {
    e.attributes = kAttrArchive;
    e.size = st.st_size > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  }
  if (!(st.st_mode & S_IWUSR)) e.attributes |= kAttrReadOnly;
  if (!host_name.empty() && host_name[0] == '.') e.attributes |= kAttrHidden;
  e.time = dos_time_word(st.st_mtime);
  e.date = dos_date_word(st.st_mtime);
  return e;
}

// Normal files always; hidden, system and directories only when asked for.
bool attributes_wanted(uint8_t found, uint8_t wanted) {
  const uint8_t special = found & (kAttrHidden | kAttrSystem | kAttrDirectory);
  return (special & ~wanted) == 0;
}

// Fills the DTA from the next entry that matches; 18 when there is none.
uint16_t search_on(uint32_t dta) {
  if (dta + 43 > kMemorySize) stray_access(dta, "DTA");
  uint8_t* d = memory_at(dta);
  if (d[0] != kSearchMark) return kDosNoMoreFiles;
  const uint8_t wanted = d[1];
  const std::string pattern(reinterpret_cast<const char*>(d + 2), 11);
  const uint16_t slot = formats::read_le16(d + 15);
  const DosProcess& process = dos_process();
  if (slot >= kSearchSlots || process.searches[slot].generation != formats::read_le32(d + 17))
    return kDosNoMoreFiles;
  const std::vector<FoundEntry>& entries = process.searches[slot].entries;
  for (uint16_t i = formats::read_le16(d + 13); i < entries.size(); ++i) {
    const FoundEntry& e = entries[i];
    if (!fcb_match(pattern, fcb_form(e.name)) || !attributes_wanted(e.attributes, wanted)) continue;
    formats::write_le16(d + 13, static_cast<uint16_t>(i + 1));
    d[21] = e.attributes;
    formats::write_le16(d + 22, e.time);
    formats::write_le16(d + 24, e.date);
    formats::write_le32(d + 26, e.size);
    std::memset(d + 30, 0, 13);
    std::memcpy(d + 30, e.name.data(), std::min<std::size_t>(e.name.size(), 12));
    return kDosOk;
  }
  formats::write_le16(d + 13, static_cast<uint16_t>(entries.size()));
  return kDosNoMoreFiles;
}

uint16_t find_first(Registers& r) {
  const uint32_t dta = current_program().dta;
  if (dta + 43 > kMemorySize) stray_access(dta, "DTA");
  uint8_t* d = memory_at(dta);
  d[0] = 0;
  DosState& dos = dos_state(machine());
  DosPath path;
  if (const uint16_t error = parse_dos_path(dos, read_asciz(MK_FP(r.ds, r.dx)), path, true)) {
    return error == kDosInvalidDrive ? uint16_t{kDosPathNotFound} : error;
  }
  if (path.parts.empty()) return kDosNoMoreFiles;  // the root itself is no entry
  const std::string pattern = fcb_form(path.parts.back());
  path.parts.pop_back();
  std::string host_dir;
  if (const uint16_t error = resolve_dos_directory(dos, path, host_dir)) return error;
  const uint8_t wanted = static_cast<uint8_t>(r.cx);
  // There is no volume label on a host folder.
  if (wanted == kAttrVolume) return kDosNoMoreFiles;

  DosProcess& process = dos_process();
  SearchSlot& slot = process.searches[process.next_search_slot];
  const uint16_t slot_number = static_cast<uint16_t>(process.next_search_slot);
  process.next_search_slot = (process.next_search_slot + 1) % kSearchSlots;
  slot.generation = ++process.search_generation;
  slot.entries.clear();
  if (!path.parts.empty()) {
    slot.entries.push_back(entry_of(host_dir, ".", ""));
    slot.entries.push_back(entry_of(host_dir + "/..", "..", ""));
    slot.entries.back().attributes = kAttrDirectory;
  }
  const std::string root = dos.drives[path.drive].host_root;
  for (const FolderEntry& e : folder_listing(host_dir)->entries) {
    const std::string entry = entry_path(host_dir, e);
    if (e.shown.empty() && leaves_drive(root, entry)) continue;  // a link out of the drive is no entry of it
    slot.entries.push_back(entry_of(entry, e.short_name, e.host_name));
  }
  d[0] = kSearchMark;
  d[1] = wanted;
  std::memcpy(d + 2, pattern.data(), 11);
  formats::write_le16(d + 13, 0);
  formats::write_le16(d + 15, slot_number);
  formats::write_le32(d + 17, slot.generation);
  return search_on(dta);
}

}  // namespace

void find_service(Registers& r) {
  const uint16_t error = r.ah() == 0x4E ? find_first(r) : search_on(current_program().dta);
  set_result(r, error);
  if (!error) r.ax = 0;
}

}  // namespace pc
