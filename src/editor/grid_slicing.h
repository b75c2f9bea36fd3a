#pragma once
// Cutting the sample into a grid of slices: a number of equal parts, or parts
// of a musical length at a tempo from a starting point to the sample's end;
// and the tempo guess that makes the sample a whole number of bars.
#include <optional>
#include <string>
#include <vector>

#include "model/slice.h"

namespace norv {

constexpr int kGridCountMin = 2;
constexpr int kGridCountMax = 64;
constexpr int kGridCountStart = 16;

// The guess is folded into this range.
constexpr double kGuessedTempoMin = 70;
constexpr double kGuessedTempoMax = 180;

// What the grid divides by: a count, or a note length.
enum class GridDivision { Count, Quarter, Eighth, Sixteenth, ThirtySecond };

// The note length of a division at a tempo, in seconds (a quarter is 60 / bpm);
// 0 for Count.
double gridNoteSeconds(GridDivision division, double bpm);

// `count` equal slices covering [0, duration], the last ending exactly at
// `duration`.
std::vector<double> countGridEdges(double duration, int count);

// Edges every `noteSeconds` from `origin` to `duration`; a last part shorter
// than a note becomes a slice too when it lasts at least 0.01 s.
std::vector<double> noteGridEdges(double duration, double origin, double noteSeconds);

// Slices (with the creation values) between consecutive edges; none where
// two edges meet.
std::vector<SliceRef> slicesBetween(const std::vector<double>& edges);

// The tempo, in 4/4, at which `duration` seconds are a whole number of bars:
// the fewest bars that reach 70 BPM, halved while above 180 BPM (a sample
// shorter than a bar at 180 BPM). Rounded to 0.1 BPM; none for no length.
std::optional<double> guessTempo(double duration);

// "130.0 BPM"
std::string tempoReadout(double bpm);

}  // namespace norv
