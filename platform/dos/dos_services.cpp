// SPDX-License-Identifier: MIT
// The DOS kernel of the machine: int 21h and its neighbours (20h terminate, 23h Ctrl-Break,
// 24h critical error), and the power-on state of drives and the arena.
//
// Defaults chosen where DOS leaves room:
// - int 23h (Ctrl-Break) ends the program with exit code 0; 4Dh then reports type 1.
// - int 24h (critical error) answers "fail": the DOS call returns error 83.
// - Handlers are C++ functions, not addresses: 35h answers ES:BX = F000:E000h + 4 * n, a token for
//   the n-th handler it has named, and 25h takes such a token back (setvect/getvect of pc.h are the
//   plain way); 25h with 0000:0000 puts back the DOS service of 20h, 21h, 23h or 24h.
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/dos/arena.h"
#include "platform/dos/disk_faults.h"
#include "platform/dos/dos_api.h"
#include "platform/dos/dos_device.h"
#include "platform/dos/dos_internal.h"
#include "platform/dos/dos_process.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/drives.h"
#include "platform/machine/clock.h"
#include "platform/machine/io_bus.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

DosState& dos() {
  return dos_state(machine());
}

void put_string_dollar(Registers& r) {
  const FarPtr at = MK_FP(r.ds, r.dx);
  std::string text;
  for (uint32_t i = 0; i < 0x10000; ++i) {
    const uint8_t c = at.read(i);
    if (c == '$') break;
    text += static_cast<char>(c);
  }
  console_write(kStdout, text);
  r.set_al('$');
}

void buffered_input(Registers& r) {
  const FarPtr buffer = MK_FP(r.ds, r.dx);
  const uint8_t size = buffer.read(0);
  if (size == 0) return;
  const std::string line = console_read_line(size - 1u);
  buffer.write(1, static_cast<uint8_t>(line.size()));
  for (std::size_t i = 0; i < line.size(); ++i)
    buffer.write(static_cast<uint32_t>(2 + i), static_cast<uint8_t>(line[i]));
  buffer.write(static_cast<uint32_t>(2 + line.size()), '\r');
}

// 06h: DL=FFh reads a key if there is one (ZF set when none), else DL is written.
void direct_console(Registers& r) {
  if (r.dl() != 0xFF) {
    const uint8_t c = r.dl();
    console_write(kStdout, &c, 1);
    r.set_al(c);
    return;
  }
  if (current_program().scan_pending == 0) {
    Registers k;
    k.ax = 0x0100;
    int86(0x16, k);
    if (k.zero()) {
      r.set_al(0);
      r.set_zero(true);
      return;
    }
  }
  r.set_al(console_read_char(false));
  r.set_zero(false);
}

void input_status(Registers& r) {
  if (current_program().scan_pending) {
    r.set_al(0xFF);
    return;
  }
  Registers k;
  k.ax = 0x0100;
  int86(0x16, k);
  r.set_al(k.zero() ? 0x00 : 0xFF);
}

int64_t machine_seconds() {
  return dos().date_base_seconds + static_cast<int64_t>(clock_now() / kPitHz);
}

void get_date(Registers& r) {
  const time_t t = static_cast<time_t>(machine_seconds());
  std::tm local{};
  localtime_r(&t, &local);
  r.cx = static_cast<uint16_t>(local.tm_year + 1900);
  r.set_dh(static_cast<uint8_t>(local.tm_mon + 1));
  r.set_dl(static_cast<uint8_t>(local.tm_mday));
  r.set_al(static_cast<uint8_t>(local.tm_wday));
}

void get_time(Registers& r) {
  const uint64_t now = clock_now();
  const time_t t = static_cast<time_t>(dos().date_base_seconds + static_cast<int64_t>(now / kPitHz));
  std::tm local{};
  localtime_r(&t, &local);
  r.set_ch(static_cast<uint8_t>(local.tm_hour));
  r.set_cl(static_cast<uint8_t>(local.tm_min));
  r.set_dh(static_cast<uint8_t>(local.tm_sec));
  r.set_dl(static_cast<uint8_t>((now % kPitHz) * 100 / kPitHz));
}

// 2Bh/2Dh: the machine's calendar moves; the host's stays.
void set_date_or_time(Registers& r, bool date) {
  const time_t t = static_cast<time_t>(machine_seconds());
  std::tm local{};
  localtime_r(&t, &local);
  if (date) {
    local.tm_year = r.cx - 1900;
    local.tm_mon = r.dh() - 1;
    local.tm_mday = r.dl();
  } else {
    local.tm_hour = r.ch();
    local.tm_min = r.cl();
    local.tm_sec = r.dh();
  }
  local.tm_isdst = -1;
  const time_t wanted = mktime(&local);
  if (wanted == static_cast<time_t>(-1) || (date && (r.cx < 1980 || r.cx > 2099))) {
    r.set_al(0xFF);
    return;
  }
  dos().date_base_seconds += static_cast<int64_t>(wanted) - static_cast<int64_t>(t);
  r.set_al(0);
}

void select_drive(Registers& r) {
  if (drive_mapped(dos(), r.dl())) dos().current_drive = r.dl();
  r.set_al(dos().last_drive);
}

void change_directory(Registers& r) {
  DosPath path;
  if (const uint16_t error = parse_dos_path(dos(), read_asciz(MK_FP(r.ds, r.dx)), path))
    return set_result(r, error);
  std::string host_dir;
  if (const uint16_t error = resolve_dos_directory(dos(), path, host_dir)) return set_result(r, error);
  std::string cwd;
  for (std::size_t i = 0; i < path.parts.size(); ++i) cwd += (i ? "\\" : "") + path.parts[i];
  if (cwd.size() >= kDosDirMax) return set_result(r, kDosPathNotFound);
  DriveState& d = dos().drives[path.drive];
  std::memset(d.cwd, 0, sizeof d.cwd);
  std::memcpy(d.cwd, cwd.data(), cwd.size());
  set_result(r, kDosOk);
}

void get_directory(Registers& r) {
  const uint8_t drive = r.dl() == 0 ? dos().current_drive : static_cast<uint8_t>(r.dl() - 1);
  if (!drive_mapped(dos(), drive)) return set_result(r, kDosInvalidDrive);
  const char* cwd = dos().drives[drive].cwd;
  const std::size_t n = strnlen(cwd, kDosDirMax - 1);
  copy_to_far(MK_FP(r.ds, r.si), reinterpret_cast<const uint8_t*>(cwd), n);
  MK_FP(r.ds, r.si).write(static_cast<uint32_t>(n), 0);
  r.ax = 0x0100;
  r.set_carry(false);
}

// 36h: free space of the drive, in clusters of 32 KiB (2 GiB at most, as DOS can count).
void disk_free(Registers& r) {
  const uint8_t drive = r.dl() == 0 ? dos().current_drive : static_cast<uint8_t>(r.dl() - 1);
  struct statvfs st;
  if (!drive_mapped(dos(), drive) || statvfs(dos().drives[drive].host_root, &st) != 0) {
    r.ax = 0xFFFF;
    return;
  }
  const uint64_t cluster = 32768;
  const uint64_t free_clusters =
      std::min<uint64_t>(static_cast<uint64_t>(st.f_bavail) * st.f_frsize / cluster, 0xFFFE);
  const uint64_t total =
      std::min<uint64_t>(static_cast<uint64_t>(st.f_blocks) * st.f_frsize / cluster, 0xFFFE);
  r.ax = 64;   // sectors per cluster
  r.cx = 512;  // bytes per sector
  r.bx = static_cast<uint16_t>(free_clusters);
  r.dx = static_cast<uint16_t>(std::max(total, free_clusters));
}

void memory_service(Registers& r) {
  MachineState& m = machine();
  uint16_t largest = 0;
  uint16_t error = kDosOk;
  switch (r.ah()) {
    case 0x48: {
      uint16_t segment = 0;
      const uint16_t owner = current_program().psp ? current_program().psp : kOwnerSystem;
      error = arena_allocate(m.memory, dos_state(m), owner, r.bx, segment, largest);
      if (!error) r.ax = segment;
      break;
    }
    case 0x49:
      error = arena_free(m.memory, dos_state(m), r.es);
      break;
    default:
      error = arena_resize(m.memory, dos_state(m), r.es, r.bx, largest);
      break;
  }
  set_result(r, error);
  if (error == kDosNoMemory) r.bx = largest;
}

void exec(Registers& r) {
  if (r.al() != 0x00) return set_result(r, kDosInvalidFunction);
  const std::string name = read_asciz(MK_FP(r.ds, r.dx));
  const FarPtr block = MK_FP(r.es, r.bx);
  const uint16_t tail_offset = static_cast<uint16_t>(block.read(2) | (block.read(3) << 8));
  const uint16_t tail_segment = static_cast<uint16_t>(block.read(4) | (block.read(5) << 8));
  const FarPtr tail_at = MK_FP(tail_segment, tail_offset);
  std::string tail;
  const uint8_t length = std::min<uint8_t>(tail_at.read(0), 126);
  for (uint8_t i = 0; i < length; ++i) tail += static_cast<char>(tail_at.read(1u + i));
  int code = 0;
  const uint16_t error = exec_service(name, tail, code);
  set_result(r, error);
}

void dos_service(Registers& r);
void terminate_service(Registers&);
void break_service(Registers&);
void critical_service(Registers&);

constexpr uint16_t kTokenSegment = 0xF000, kTokenBase = 0xE000;
constexpr std::size_t kMaxTokens = 256;

std::vector<InterruptHandler>& handler_tokens() {
  return dos_process().handler_tokens;
}

void get_vector(Registers& r) {
  const InterruptHandler handler = getvect(r.al());
  std::vector<InterruptHandler>& tokens = handler_tokens();
  std::size_t i = std::find(tokens.begin(), tokens.end(), handler) - tokens.begin();
  if (i == tokens.size() && tokens.size() < kMaxTokens) tokens.push_back(handler);
  r.es = kTokenSegment;
  r.bx = static_cast<uint16_t>(kTokenBase + 4 * std::min(i, kMaxTokens - 1));
}

void set_vector(Registers& r) {
  if (r.ds == 0 && r.dx == 0) {
    const InterruptHandler services[] = {terminate_service, dos_service, nullptr, break_service,
                                         critical_service};
    if (r.al() >= 0x20 && r.al() <= 0x24 && services[r.al() - 0x20]) setvect(r.al(), services[r.al() - 0x20]);
    return;
  }
  const std::size_t i = (r.dx - kTokenBase) / 4u;
  if (r.ds == kTokenSegment && r.dx >= kTokenBase && i < handler_tokens().size())
    setvect(r.al(), handler_tokens()[i]);
}

void dos_service(Registers& r) {
  switch (r.ah()) {
    case 0x00:
      terminate_program(0);
    case 0x01: {
      r.set_al(console_read_char(true, true));
      return;
    }
    case 0x02: {
      const uint8_t c = r.dl();
      console_write(kStdout, &c, 1);
      r.set_al(c);
      return;
    }
    case 0x06:
      return direct_console(r);
    case 0x07:
      r.set_al(console_read_char(false));
      return;
    case 0x08:
      r.set_al(console_read_char(false, true));
      return;
    case 0x09:
      return put_string_dollar(r);
    case 0x0A:
      return buffered_input(r);
    case 0x0B:
      return input_status(r);
    case 0x0C: {
      // Flush the keyboard, then the input function in AL.
      Registers k;
      for (;;) {
        k.ax = 0x0100;
        int86(0x16, k);
        if (k.zero()) break;
        k.ax = 0x0000;
        int86(0x16, k);
      }
      current_program().scan_pending = 0;
      const uint8_t function = r.al();
      if (function == 0x01 || function == 0x06 || function == 0x07 || function == 0x08 || function == 0x0A) {
        r.set_ah(function);
        dos_service(r);
      }
      return;
    }
    case 0x0D:  // disk reset: writes reach the host at once, nothing is buffered
      return;
    case 0x0E:
      return select_drive(r);
    case 0x19:
      r.set_al(dos().current_drive);
      return;
    case 0x1A:
      current_program().dta = MK_FP(r.ds, r.dx).linear;
      return;
    case 0x2F: {
      const uint32_t dta = current_program().dta;
      r.es = static_cast<uint16_t>(dta >> 4);
      r.bx = static_cast<uint16_t>(dta & 0xF);
      return;
    }
    case 0x25:
      return set_vector(r);
    case 0x35:
      return get_vector(r);
    case 0x2A:
      return get_date(r);
    case 0x2B:
      return set_date_or_time(r, true);
    case 0x2C:
      return get_time(r);
    case 0x2D:
      return set_date_or_time(r, false);
    case 0x30:
      r.ax = 0x0005;  // DOS 5.0
      r.bx = 0;
      r.cx = 0;
      return;
    case 0x33:  // Ctrl-Break checking: always off, the flag is kept nowhere
      if (r.al() == 0x00) r.set_dl(0);
      return;
    case 0x36:
      return disk_free(r);
    case 0x39:
    case 0x3A:
      return folder_service(r);
    case 0x3B:
      return change_directory(r);
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x3F:
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x56:
    case 0x57:
    case 0x5B:
      return file_service(r);
    case 0x47:
      return get_directory(r);
    case 0x48:
    case 0x49:
    case 0x4A:
      return memory_service(r);
    case 0x4B:
      return exec(r);
    case 0x4C:
      terminate_program(r.al());
    case 0x4D:
      r.ax = static_cast<uint16_t>((dos().last_exit_type << 8) | dos().last_exit_code);
      return;
    case 0x4E:
    case 0x4F:
      return find_service(r);
    case 0x51:
    case 0x62:
      r.bx = current_program().psp;
      return;
    default:
      set_result(r, kDosInvalidFunction);
      return;
  }
}

void terminate_service(Registers&) {
  terminate_program(0);
}

// DOS's own Ctrl+Break handler: ^C, and the program ends.
void break_service(Registers&) {
  echo_break();
  break_handled();
  dos().ending_type = 1;
  terminate_program(0);
}

void critical_service(Registers& r) {
  r.set_al(3);
}  // fail

}  // namespace

void reset_dos(MachineState& m, const MachineOptions& options) {
  DosState& d = make_layer_state<DosState>(m.dos);
  bool c_mapped = false;
  for (const DriveMapping& mapping : options.drives) {
    const char letter = static_cast<char>(mapping.letter & ~0x20);
    if (letter < 'A' || letter > 'Z') continue;
    if (!map_drive(d, static_cast<uint8_t>(letter - 'A'), mapping.host_dir)) {
      std::fprintf(stderr, "pc: drive %c: cannot be mapped to %s\n", letter, mapping.host_dir.c_str());
      continue;
    }
    if (letter == 'C') c_mapped = true;
  }
  if (!c_mapped) {
    char cwd[kHostPathMax];
    if (getcwd(cwd, sizeof cwd)) map_drive(d, 2, cwd);
  }
  d.current_drive = 2;
  if (auto error = parse_fail_disk_rule(options.fail_disk, d))
    std::fprintf(stderr, "pc: %s\n", error->c_str());
  // The command interpreter of the first process takes its block out of the arena too, so the
  // first program it starts finds `memory_kb` free.
  arena_init(m.memory, d, options.memory_kb, kInterpreterParagraphs + 1 + kEnvironmentParagraphs + 1);
  d.date_base_seconds = static_cast<int64_t>(std::time(nullptr));
  // The BIOS's count of conventional memory.
  m.memory[0x413] = 640 & 0xFF;
  m.memory[0x414] = 640 >> 8;
}

void connect_dos() {
  reset_dos_process();
  connect_service(0x20, terminate_service);
  connect_service(0x21, dos_service);
  connect_service(0x23, break_service);
  connect_service(0x24, critical_service);
}

const Device kDos{"DOS", reset_dos, connect_dos, nullptr};

}  // namespace pc
