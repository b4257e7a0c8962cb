// SPDX-License-Identifier: MIT
// A small program over the console services for their tests, in a launcher of its own:
// `console_probe [OPTIONS] console_probe SCENARIO`, each scenario using the services as the menu
// programs do and showing what it got on the screen.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/launcher/issue_programs.h"
#include "host/launcher/launcher.h"
#include "platform/pc.h"
#include "programs/console/console.h"
#include "programs/console/console_run.h"

using namespace console;

namespace {

std::string hex_bytes(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Key codes one a row until Esc. The keys typed together with the Space are waiting when the
// first wait_key starts.
void show_key_codes() {
  put_line("ready");
  wait_for_space();
  for (int code = 0; code != 27;) {
    code = wait_key();
    put_line(number_text(code));
  }
}

// Key strings of poll_key and the Space wait.
void show_key_strings() {
  put_line("ready");
  wait_for_space();
  put_line("space");
  for (;;) {
    const std::string key = poll_key();
    if (key.empty()) continue;
    put_line(hex_bytes(key));
    if (key == "\x1b") return;
  }
}

void show_colours_and_cursor() {
  set_colour(15, 8);
  put_text("A");  // background 8 shows black
  set_colour(15, 11);
  put_text("B");  // background 11 shows cyan
  set_colour(20, 1);
  put_text("C");  // blinking red on blue
  set_colour(7, 0);
  locate(5, 10);
  put_line();  // just the line break
  put_text("D");
  locate(3, 78);
  put_text("EFGHI");  // wraps after column 80
  locate(7, 80);
  put_line("J");  // fills column 80, then one line break
  put_text("K");
  locate(10, 1);
  put_spaces(3);
  put_text("L");
  set_colour(2, kKeep, 1);
  put_text("M");  // keeps the background, sets the border
  wait_key();
  set_colour(0, 0, 0);
  clear_screen();
  wait_key();
}

void save_and_restore() {
  set_colour(14, 1);
  clear_screen();
  put_line("saved screen");
  save_screen();
  set_colour(7, 0);
  clear_screen();
  put_line("other screen");
  wait_key();
  restore_screen();
  wait_key();
}

FailureAnswer ask_for_printer(int number) {
  set_colour(15);
  if (number != 25) {
    put_line(number_text(number));
    return FailureAnswer::end_program;
  }
  locate(23, 1);
  put_spaces(27);
  put_text("Kapcsolja be a nyomtatót!"_cp437);
  put_spaces(26);
  return FailureAnswer::retry;
}

void print_sample_statements() {
  printer_output(
      {print_tab(7), print_text(" Byte Herald 03 "), print_tab(60), print_number(1), print_text(".oldal")});
  printer_output({print_text("first "), print_tab(3), print_text("next line")});
  printer_output({print_text(std::string(3, '\xCD'))}, LineEnd::none);
  printer_output({print_text("!")});
}

void print_with_retry() {
  arm_failure_handler(ask_for_printer);
  put_line("printing");
  wait_key();
  print_sample_statements();
  locate(2, 1);
  put_line("printed");
  wait_key();
}

// A printer that goes off for a moment at chosen places of the output: the byte at each listed
// position (counted in bytes printed) is refused once per listing, as by a printer switched off
// and on again; every other call goes to the BIOS.
std::vector<long> g_refusals;
long g_bytes_printed = 0;
pc::InterruptHandler g_bios_printer = nullptr;

void flaky_printer(pc::Registers& r) {
  if (r.ah() == 0x00 && r.dx == 0) {
    const auto refusal = std::find(g_refusals.begin(), g_refusals.end(), g_bytes_printed);
    if (refusal != g_refusals.end()) {
      g_refusals.erase(refusal);
      r.set_ah(0x09);  // time-out and I/O error: switched off
      return;
    }
    g_bios_printer(r);
    if (r.ah() == 0x90) ++g_bytes_printed;
    return;
  }
  g_bios_printer(r);
}

void print_through_failures(const char* places) {
  for (const char* p = places; *p != '\0';) {
    char* end = nullptr;
    g_refusals.push_back(std::strtol(p, &end, 10));
    p = *end == ',' ? end + 1 : end;
  }
  g_bios_printer = pc::getvect(0x17);
  pc::setvect(0x17, flaky_printer);
  arm_failure_handler(ask_for_printer);
  print_sample_statements();
  pc::setvect(0x17, g_bios_printer);
  locate(2, 1);
  put_line(g_refusals.empty() ? "printed" : "refusals left");
}

void print_without_handler() {
  put_line("printing");
  wait_key();
  printer_output({print_text("never")});
  put_line("not reached");
}

// Every line of a file as hex until the file has ended; then, when asked, one line too many.
void show_text_file(const char* name, bool read_past_end) {
  open_text(name);
  while (!at_end()) put_line("[" + hex_bytes(read_line()) + "]");
  put_line("end");
  if (read_past_end) read_line();
  close_text();
}

void run_missing_program() {
  set_colour(10, 0);
  clear_screen();
  run_command("nosuch.exe");
  put_line("back");
  set_colour(12);
  run_command("dir");
  put_line("back again");
}

void dir_on_black() {
  set_colour(0, 0);
  clear_screen();
  run_command("dir c:");
  wait_key();
}

void beep_pause_beep() {
  beep();
  pause(20000);
  beep();
  pause(2000);
  beep();
}

}  // namespace

int console_probe_main(int argc, char** argv);

int console_probe_main(int argc, char** argv) {
  const console::ConsoleRunRecord run;  // the console of this run
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  set_text_mode();
  if (scenario == "keys") show_key_codes();
  if (scenario == "strings") show_key_strings();
  if (scenario == "colours") show_colours_and_cursor();
  if (scenario == "save") save_and_restore();
  if (scenario == "print") print_with_retry();
  if (scenario == "print-unhandled") print_without_handler();
  if (scenario == "print-flaky") print_through_failures(argc > 2 ? argv[2] : "");
  if (scenario == "file" || scenario == "file-past")
    show_text_file(argc > 2 ? argv[2] : "", scenario == "file-past");
  if (scenario == "missing") run_missing_program();
  if (scenario == "dir-black") dir_on_black();
  if (scenario == "pause") beep_pause_beep();
  if (scenario == "bad-colour") set_colour(32);
  end_program();
}

int main(int argc, char** argv) {
  // The issue's programs (the menus start them) and the probe.
  static std::vector<pc::ProgramModule> programs;
  const auto issue = pc::issue_programs();
  programs.assign(issue.begin(), issue.end());
  programs.push_back({"console_probe", console_probe_main});
  return pc::run_launcher(argc, argv, programs, pc::StartedAs::launcher);
}
