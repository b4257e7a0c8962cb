// SPDX-License-Identifier: MIT
#include "platform/tape/tape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/cp437.h"
#include "platform/devices/keys.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/idle.h"
#include "platform/machine/machine.h"
#include "platform/tape/snapshots.h"
#include "platform/tape/tape_state.h"

namespace pc {
namespace {

constexpr uint64_t kSnapshotIdleCap = clocks_from_ms(1000);

struct Word {
  std::string text;
  int line;
  bool quoted;
};

// White space between tokens (a NUL byte is not: it is part of a token, which is then refused).
constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<std::string> split_words(std::string_view text, std::vector<Word>& words) {
  int line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return "line " + std::to_string(line) + ": unclosed \"";
      words.push_back({std::string(text.substr(i + 1, close - i - 1)), line, true});
      i = close + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !is_blank(text[end])) ++end;
      words.push_back({std::string(text.substr(i, end - i)), line, false});
      i = end;
    }
  }
  return std::nullopt;
}

std::optional<uint64_t> parse_duration(std::string_view s) {
  double scale = 0;
  if (s.ends_with("ms")) {
    scale = 1;
    s.remove_suffix(2);
  } else if (s.ends_with("s")) {
    scale = 1000;
    s.remove_suffix(1);
  } else {
    return std::nullopt;
  }
  if (s.empty()) return std::nullopt;
  std::string digits(s);
  char* end = nullptr;
  const double v = std::strtod(digits.c_str(), &end);
  if (*end != '\0' || !(v >= 0) || !std::isfinite(v)) return std::nullopt;
  if (!clocks_from_seconds(v * scale / 1000)) return std::nullopt;  // beyond the clock's range
  return clocks_from_ms(v * scale);
}

// A key name with optional Shift+/Ctrl+/Alt+ prefixes, or one typed character.
std::optional<uint16_t> parse_key(std::string_view word, bool& is_break) {
  is_break = false;
  KeyModifiers mods;
  std::string_view rest = word;
  while (rest.size() > 1) {
    const std::size_t plus = rest.find('+');
    if (plus == std::string_view::npos || plus == 0) break;
    const std::string_view mod = rest.substr(0, plus);
    if (same_name(mod, "Shift")) {
      mods.shift = true;
    } else if (same_name(mod, "Ctrl")) {
      mods.ctrl = true;
    } else if (same_name(mod, "Alt")) {
      mods.alt = true;
    } else {
      return std::nullopt;
    }
    rest.remove_prefix(plus + 1);
  }
  if (rest.empty()) return std::nullopt;
  if (rest.size() == 1 || (static_cast<unsigned char>(rest[0]) >= 0x80 && rest.size() <= 4)) {
    std::size_t pos = 0;
    const char32_t c = next_utf8(rest, pos);
    if (pos != rest.size()) return std::nullopt;
    const auto code = unicode_to_cp437(c);
    if (!code || std::strchr(" \"{}#", static_cast<int>(*code)) != nullptr) return std::nullopt;
    return key_word_for_char(*code, mods);
  }
  const auto key = key_from_name(rest);
  if (!key) return std::nullopt;
  if (*key == PcKey::Break) {
    if (!mods.ctrl) return std::nullopt;
    is_break = true;
    return 0;
  }
  return key_word(*key, mods);
}

// Edit distance without regard to case.
std::size_t name_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                        std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known word closest to an unknown one: a key name (after its modifiers) or an action.
std::string closest_known(std::string_view word) {
  const std::size_t plus = word.rfind('+');
  const bool has_modifiers = plus != std::string_view::npos && plus > 0 && plus + 1 < word.size();
  const std::string_view prefix = has_modifiers ? word.substr(0, plus + 1) : std::string_view();
  const std::string_view rest = word.substr(prefix.size());
  std::vector<std::string_view> candidates = key_names();
  if (!has_modifiers) {
    for (std::string_view action :
         {"idle", "quit", "wait:", "text:", "attr:", "shot:", "printer:", "mouse:"}) {
      candidates.push_back(action);
    }
  }
  // Fewest edits; of equally near names, one that starts with the same letter.
  const auto score = [rest](std::string_view c) {
    const bool same_start = !rest.empty() && std::tolower(static_cast<unsigned char>(rest[0])) ==
                                                 std::tolower(static_cast<unsigned char>(c[0]));
    return name_distance(rest, c) * 2 + (same_start ? 0 : 1);
  };
  std::string_view best = candidates.front();
  std::size_t best_distance = score(best);
  for (std::string_view c : candidates) {
    const std::size_t d = score(c);
    if (d < best_distance) {
      best = c;
      best_distance = d;
    }
  }
  // The break key is known only as Ctrl+Break: name the word that is taken.
  if (!has_modifiers && best == "Break") return "Ctrl+Break";
  return std::string(prefix) + std::string(best);
}

uint32_t store_string(TapeState& tape, std::string_view s) {
  if (tape.string_used + s.size() + 1 > TapeState::kStringBytes) return 0;
  const uint32_t at = tape.string_used;
  std::memcpy(tape.strings + at, s.data(), s.size());
  tape.strings[at + s.size()] = '\0';
  tape.string_used += static_cast<uint32_t>(s.size() + 1);
  return at;
}

const char* token_text(const TapeState& tape, const TapeToken& t) {
  return tape.strings + t.text;
}

void advance(TapeState& tape) {
  ++tape.next;
  tape.token_started = 0;
}

// A key delivered: the program must be idle again before the next one.
void deliver_key(MachineState& m, const TapeToken& t) {
  if (t.op == TapeOp::ctrl_break) {
    keyboard_break();
  } else {
    keyboard_push(static_cast<uint16_t>(t.a));
  }
  m.idle.idle_run = 0;
  log_event("key", token_text(tape_state(m), t));
}

bool take_snapshot(const MachineState& m, const TapeToken& t) {
  const std::string path = token_text(tape_state(m), t);
  switch (t.op) {
    case TapeOp::text_shot:
      return write_text_snapshot(m, path);
    case TapeOp::attr_shot:
      return write_attr_snapshot(m, path);
    default:
      return write_png_snapshot(m, path);
  }
}

std::string failure(const Word& w, const std::string& why) {
  return "line " + std::to_string(w.line) + ": " + why + " '" + w.text + "'";
}

// The tape as it is filled: tokens, and their texts in the string pool. Once the pool or the
// tokens are full the tape is refused as too long.
struct TapeFiller {
  TapeState& tape;
  bool pool_full = false;
  uint32_t store(std::string_view text) {
    const uint32_t at = store_string(tape, text);
    if (at == 0) pool_full = true;
    return at;
  }
  bool push(const TapeToken& t) {
    if (pool_full || tape.count >= TapeState::kMaxTokens) return false;
    tape.tokens[tape.count++] = t;
    return true;
  }
};

// A quoted word: its characters typed one by one, each as the key that types it.
std::optional<std::string> type_quoted(TapeFiller& filler, const Word& w) {
  for (std::size_t pos = 0; pos < w.text.size();) {
    const char32_t c = next_utf8(w.text, pos);
    const auto code = unicode_to_cp437(c);
    const auto word = code ? key_word_for_char(*code) : std::nullopt;
    if (!word) return failure(w, "cannot type a character of");
    std::string name;
    append_utf8(name, c);
    if (!filler.push(TapeToken{TapeOp::key, {}, filler.store(name), *word})) {
      return failure(w, "the tape is too long at");
    }
  }
  return std::nullopt;
}

std::optional<PrinterStatus> printer_state(std::string_view state) {
  if (state == "on") return PrinterStatus::online;
  if (state == "off") return PrinterStatus::off;
  if (state == "paperout") return PrinterStatus::paper_out;
  return std::nullopt;
}

}  // namespace

void reset_tape(MachineState& m, const MachineOptions&) {
  make_layer_state<TapeState>(m.tape);  // empty: the large pool stays as the fresh region has it
}

const Device kKeyTape{"key tape", reset_tape, nullptr, nullptr};

std::optional<std::string> load_tape(MachineState& m, std::string_view text, const std::string& base_dir) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte-order mark
  std::vector<Word> words;
  if (auto error = split_words(text, words)) return error;
  TapeState& tape = tape_state(m);
  tape.count = 0;
  tape.next = 0;
  tape.string_used = 1;
  bool in_burst = false;
  TapeFiller filler{tape};
  for (const Word& w : words) {
    TapeToken t{};
    if (w.quoted) {
      if (auto error = type_quoted(filler, w)) return error;
      continue;
    }
    const std::string& s = w.text;
    if (s == "{") {
      if (in_burst) return failure(w, "nested type-ahead");
      in_burst = true;
      t.op = TapeOp::burst_begin;
    } else if (s == "}") {
      if (!in_burst) return failure(w, "no type-ahead to close at");
      in_burst = false;
      t.op = TapeOp::burst_end;
    } else if (s == "idle") {
      t.op = TapeOp::idle;
    } else if (s == "quit") {
      t.op = TapeOp::quit;
    } else if (s.starts_with("wait:")) {
      const auto d = parse_duration(std::string_view(s).substr(5));
      if (!d) return failure(w, "bad duration in");
      t.op = TapeOp::wait;
      t.a = *d;
    } else if (s.starts_with("text:") || s.starts_with("attr:") || s.starts_with("shot:")) {
      std::string path = s.substr(5);
      if (path.empty()) return failure(w, "no file named in");
      if (!path.starts_with("/")) path = (std::filesystem::path(base_dir) / path).string();
      t.op = s[0] == 't' ? TapeOp::text_shot : s[0] == 'a' ? TapeOp::attr_shot : TapeOp::png_shot;
      t.text = filler.store(path);
    } else if (s.starts_with("printer:")) {
      const auto state = printer_state(std::string_view(s).substr(8));
      if (!state) return failure(w, "unknown printer state in");
      t.op = TapeOp::printer;
      t.a = static_cast<uint64_t>(*state);
    } else if (s.starts_with("mouse:")) {
      const std::string button = s.substr(6);
      if (button != "left" && button != "right") return failure(w, "unknown mouse button in");
      t.op = TapeOp::mouse;
      t.a = button == "left" ? 0 : 1;
    } else {
      bool is_break = false;
      const auto word = parse_key(s, is_break);
      if (!word)
        return failure(w, "unknown key or action") + " (the closest known is '" + closest_known(s) + "')";
      t.op = is_break ? TapeOp::ctrl_break : TapeOp::key;
      t.a = *word;
      t.text = filler.store(s);
    }
    if (in_burst && t.op != TapeOp::key && t.op != TapeOp::ctrl_break && t.op != TapeOp::burst_begin) {
      return failure(w, "only keys can stand in type-ahead, not");
    }
    if (!filler.push(t)) return failure(w, "the tape is too long at");
  }
  if (in_burst) return "the type-ahead { is not closed";
  return std::nullopt;
}

void describe_tape_wait(char* text, std::size_t size) {
  const TapeState& tape = tape_state(machine());
  if (size == 0) return;
  text[0] = 0;
  if (tape.next >= tape.count) return;
  const TapeToken& t = tape.tokens[tape.next];
  std::string name = t.text ? tape.strings + t.text : "";
  if (t.op == TapeOp::printer) {
    const auto state = static_cast<PrinterStatus>(t.a);
    name = state == PrinterStatus::online ? "printer:on"
           : state == PrinterStatus::off  ? "printer:off"
                                          : "printer:paperout";
  } else if (t.op == TapeOp::mouse) {
    name = t.a == 0 ? "mouse:left" : "mouse:right";
  } else if (t.op == TapeOp::wait) {
    name = "wait:" + std::to_string(ms_from_clocks(t.a)) + "ms";
  } else if (t.op == TapeOp::idle || t.op == TapeOp::quit) {
    name = t.op == TapeOp::idle ? "idle" : "quit";
  } else if (t.op == TapeOp::burst_begin || t.op == TapeOp::burst_end) {
    name = t.op == TapeOp::burst_begin ? "{" : "}";
  } else if (t.op == TapeOp::text_shot || t.op == TapeOp::attr_shot || t.op == TapeOp::png_shot) {
    name = std::string(t.op == TapeOp::text_shot   ? "text:"
                       : t.op == TapeOp::attr_shot ? "attr:"
                                                   : "shot:") +
           name;
  }
  const char* waits = "";
  switch (t.op) {
    case TapeOp::key:
    case TapeOp::ctrl_break:
    case TapeOp::burst_begin:
    case TapeOp::idle:
      waits = "for the program to wait for input";
      break;
    case TapeOp::text_shot:
    case TapeOp::attr_shot:
    case TapeOp::png_shot:
      waits = "for the program to settle";
      break;
    case TapeOp::wait:
      waits = "for its time";
      break;
    default:
      waits = "for the program to call the machine";
      break;
  }
  std::snprintf(text, size, "item %u of %u, '%s', which waits %s", tape.next + 1, tape.count, name.c_str(),
                waits);
}

bool tape_finished() {
  const TapeState& tape = tape_state(machine());
  return tape.next >= tape.count;
}

uint64_t tape_next_deadline(uint64_t now) {
  MachineState& m = machine();
  const TapeState& tape = tape_state(m);
  if (tape.next >= tape.count) return kNever;
  const TapeToken& t = tape.tokens[tape.next];
  const uint64_t idle_at = m.idle.idle_run ? m.idle.idle_since + clocks_from_ms(50) : kNever;
  switch (t.op) {
    case TapeOp::key:
    case TapeOp::ctrl_break:
    case TapeOp::burst_begin:
    case TapeOp::idle:
      return idle_at;
    case TapeOp::wait:
      return tape.token_started ? tape.started_at + t.a : now;
    case TapeOp::text_shot:
    case TapeOp::attr_shot:
    case TapeOp::png_shot:
      return tape.token_started ? std::min(idle_at, tape.started_at + kSnapshotIdleCap) : now;
    default:
      return now;
  }
}

void tape_step(uint64_t now) {
  MachineState& m = machine();
  TapeState& tape = tape_state(m);
  while (tape.next < tape.count) {
    const TapeToken& t = tape.tokens[tape.next];
    switch (t.op) {
      case TapeOp::key:
      case TapeOp::ctrl_break:
        if (!program_idle()) return;
        deliver_key(m, t);
        advance(tape);
        return;  // the program takes the key before the tape goes on
      case TapeOp::burst_begin:
        if (!program_idle()) return;
        advance(tape);
        while (tape.next < tape.count && tape.tokens[tape.next].op != TapeOp::burst_end) {
          deliver_key(m, tape.tokens[tape.next]);
          advance(tape);
        }
        if (tape.next < tape.count) advance(tape);
        return;
      case TapeOp::burst_end:
        advance(tape);
        break;
      case TapeOp::idle:
        if (!program_idle()) return;
        advance(tape);
        break;
      case TapeOp::wait:
        if (!tape.token_started) {
          tape.token_started = 1;
          tape.started_at = now;
        }
        if (now < tape.started_at + t.a) return;
        advance(tape);
        break;
      case TapeOp::text_shot:
      case TapeOp::attr_shot:
      case TapeOp::png_shot:
        if (!tape.token_started) {
          tape.token_started = 1;
          tape.started_at = now;
        }
        if (!program_idle() && now < tape.started_at + kSnapshotIdleCap) return;
        take_snapshot(m, t);
        advance(tape);
        break;
      case TapeOp::printer:
        set_printer_status(static_cast<PrinterStatus>(t.a));
        advance(tape);
        break;
      case TapeOp::mouse:
        mouse_button(static_cast<int>(t.a), true);
        mouse_button(static_cast<int>(t.a), false);
        advance(tape);
        break;
      case TapeOp::quit: {
        advance(tape);
        uint32_t expected = 0;
        if (m.flags.quit_requested.compare_exchange_strong(expected, 1)) m.flags.quit_code.store(130);
        return;
      }
    }
  }
}

}  // namespace pc
