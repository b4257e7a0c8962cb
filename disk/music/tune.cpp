// SPDX-License-Identifier: MIT
#include "disk/music/tune.h"

#include <string>
#include <vector>

#include "disk/music/instruments.h"

namespace music {
namespace {

enum Sample : uint8_t { kLead = 1, kBass = 2, kPluck = 3, kKick = 4, kSnare = 5, kHat = 6 };
enum Channel { kBassChannel = 0, kLeadChannel = 1, kDrumChannel = 2, kPluckChannel = 3 };

constexpr int kBarRows = 16;

// Notes counted in semitones from C-1, the lowest note of the period table.
uint16_t period_of(int semitones) {
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                             "F#", "G-", "G#", "A-", "A#", "B-"};
  const std::string name = std::string(kNames[semitones % 12]) + static_cast<char>('1' + semitones / 12);
  return note_period(name.c_str());
}

struct Chord {
  int root, third, fifth;  // semitones above C
};
constexpr Chord kProgression[4] = {{9, 0, 4}, {5, 9, 0}, {0, 4, 7}, {7, 11, 2}};  // Am F C G

int above(int from, int tone) {
  return from + ((tone - from % 12) + 12) % 12;
}

struct Note {
  int row;
  const char* name;
};

// Two melodies over the four bars, rows counted within the pattern.
const std::vector<Note> kMelodyA = {
    {0, "E-3"},  {4, "D-3"},  {6, "C-3"},  {8, "B-2"},  {10, "C-3"}, {12, "A-2"},  //
    {16, "A-2"}, {18, "C-3"}, {20, "F-3"}, {24, "E-3"}, {28, "C-3"},               //
    {32, "G-2"}, {36, "C-3"}, {38, "E-3"}, {40, "G-3"}, {44, "E-3"},               //
    {48, "D-3"}, {52, "B-2"}, {56, "G-2"}, {58, "A-2"}, {60, "B-2"}, {62, "D-3"}};
const std::vector<Note> kMelodyB = {{0, "A-3"},  {2, "G-3"},  {4, "E-3"},  {8, "C-3"},  {10, "E-3"},
                                    {12, "A-3"},                                                      //
                                    {16, "F-3"}, {20, "E-3"}, {22, "C-3"}, {24, "A-2"}, {28, "C-3"},  //
                                    {32, "E-3"}, {36, "G-3"}, {40, "E-3"}, {42, "D-3"}, {44, "C-3"},  //
                                    {48, "D-3"}, {50, "G-3"}, {52, "F-3"}, {56, "D-3"}, {60, "B-2"}};

void put(ModPattern& p, int row, int channel, uint8_t sample, uint16_t period) {
  p[row][channel].sample = sample;
  p[row][channel].period = period;
}

void add_bass(ModPattern& p) {
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = kProgression[bar];
    const int root = c.root, octave = root + 12, fifth = above(root, c.fifth);
    const int figure[][2] = {{0, root}, {4, root}, {6, octave}, {8, fifth}, {12, root}, {14, octave}};
    for (const auto& [row, tone] : figure) put(p, bar * kBarRows + row, kBassChannel, kBass, period_of(tone));
  }
}

void add_melody(ModPattern& p, const std::vector<Note>& melody) {
  for (const Note& n : melody) put(p, n.row, kLeadChannel, kLead, note_period(n.name));
}

void add_arpeggio(ModPattern& p) {
  for (int bar = 0; bar < 4; ++bar) {
    const Chord& c = kProgression[bar];
    const int root = 12 + c.root;
    const int tones[4] = {root, above(root, c.third), above(root, c.fifth), root + 12};
    for (int step = 0; step < kBarRows / 2; ++step) {
      put(p, bar * kBarRows + step * 2, kPluckChannel, kPluck, period_of(tones[step % 4]));
    }
  }
}

// K kick, S snare, H hi-hat, one character a row.
void add_drums(ModPattern& p, const char* bar_pattern, int first_bar = 0) {
  for (int bar = first_bar; bar < 4; ++bar) {
    for (int row = 0; row < kBarRows; ++row) {
      const char hit = bar_pattern[row];
      const uint8_t sample = hit == 'K' ? kKick : hit == 'S' ? kSnare : hit == 'H' ? kHat : 0;
      if (sample != 0)
        put(p, bar * kBarRows + row, kDrumChannel, sample, note_period(hit == 'H' ? "C-3" : "C-2"));
    }
  }
}

constexpr const char* kBeat = "K.H.S.H.K.KHS.HH";
constexpr const char* kHats = "H.H.H.H.H.H.H.HH";

ModPattern intro() {
  ModPattern p{};
  add_bass(p);
  add_drums(p, kHats);
  add_drums(p, kBeat, 2);
  p[0][kLeadChannel].effect = kSetSpeed;  // six ticks a row ...
  p[0][kLeadChannel].param = 6;
  p[0][kPluckChannel].effect = kSetSpeed;  // ... at 125 beats a minute: 0.12 s a row
  p[0][kPluckChannel].param = 125;
  return p;
}

ModPattern verse(const std::vector<Note>& melody) {
  ModPattern p{};
  add_bass(p);
  add_melody(p, melody);
  add_drums(p, kBeat);
  add_arpeggio(p);
  return p;
}

ModPattern interlude() {
  ModPattern p{};
  add_bass(p);
  add_arpeggio(p);
  add_drums(p, kHats);
  return p;
}

}  // namespace

Module compose_module() {
  Module m;
  m.title = "savage";
  m.samples = {square_lead(), saw_bass(), plucked_string(), kick_drum(), snare_drum(), hi_hat()};
  ModPattern last = verse(kMelodyB);
  last[kRows - 1][kDrumChannel].effect = kPositionJump;  // back to the first verse, not the intro
  last[kRows - 1][kDrumChannel].param = 1;
  m.patterns = {intro(), verse(kMelodyA), verse(kMelodyB), interlude(), last};
  m.order = {0, 1, 2, 1, 3, 2, 1, 4};  // eight patterns of 7.68 s
  return m;
}

}  // namespace music
