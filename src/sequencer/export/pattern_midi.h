#pragma once
// The sequencer's patterns as MIDI notes, placed as the sequencer plays them:
// a step is a sixteenth note (120 ticks), swing lengthens the interval after
// every odd step, a flam is three hits a third of a step apart, each lasting
// until the next (the last to the end of the step). A trigger is one note a
// sixteenth long. Each slice plays the note its trigger-mode key plays
// (60 + its position), at velocity 100; rows that do not sound by the
// mute and solo rule, disabled slices and positions beyond note 127 give
// nothing. Ticks are rounded to the nearest whole tick from exact times, so
// rounding never accumulates.
#include "sequencer/export/midi_file.h"

namespace norv {

struct State;

inline constexpr int kMidiVelocity = 100;
inline constexpr int kTicksPerStep = kMidiTicksPerQuarter / 4;

// One cycle of the current scene at its tempo and step count.
MidiSong patternMidi(const State& s);

// The scene chain: every filled scene in ascending order, one cycle each,
// each with a tempo event at its start and its own step count.
MidiSong songMidi(const State& s);

}  // namespace norv
