#pragma once
// Operations over the current pattern of the record: what the grid and its
// controls do, without any widget. Rows and flags are keyed by slice position;
// rows, flags and steps beyond what is shown stay stored.
#include <optional>
#include <string_view>

#include "model/pattern.h"

namespace norv {

struct State;

// The step counts the sequencer offers, in the order the selector lists them.
inline constexpr int kStepCounts[] = {8, 12, 16, 20, 24, 28, 32};
inline constexpr int kMinBpm = 40;
inline constexpr int kMaxBpm = 300;

// Rows the grid shows: one per slice, none without a sample.
int gridRowCount(const State& s);

// Gives every shown row every step of the step count, adding "empty" where a
// step has no value (values already there stay). Does nothing without rows.
void completePattern(State& s);

// The state after `current` in the cycle empty -> trigger -> flame -> empty.
StepState nextStepState(StepState current);

// Advances the cell and returns its new state.
StepState cycleStep(State& s, int row, int step);

// Flips a row's mute or solo flag (off when missing); returns the new value.
bool toggleMute(State& s, int row);
bool toggleSolo(State& s, int row);

// The audibility rule over the current scene's flags, or a scene's: a row
// sounds when it is not muted and either no solo is on anywhere in the solo
// map (positions without a slice included) or its own is. The solo test is
// made once.
class Audibility {
public:
    explicit Audibility(const State& s);
    Audibility(const FlagMap& mute, const FlagMap& solo);
    bool operator()(int row) const;

private:
    const FlagMap& mute_;
    const FlagMap& solo_;
    bool soloOn_;
};
bool rowAudible(const State& s, int row);

// Makes `count` the step count of the record and of the current scene; a next
// step at or beyond it goes back to 0.
void setStepCount(State& s, int count);

// Reads `text` as a whole number of beats per minute; from 40 to 300 it
// becomes the tempo of the record and of the current scene and true is
// returned, anything else is ignored.
bool applyTempoText(State& s, std::string_view text);

// The Clear command's change to scene `sceneIdx`, current or not: every shown
// row becomes "empty" for every step of the scene's step count, losing its
// hidden steps; flags and rows beyond the slice count stay.
void clearShownRows(State& s, int sceneIdx);

}  // namespace norv
