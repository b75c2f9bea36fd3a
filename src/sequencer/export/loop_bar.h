#pragma once
// One bar of the current scene as the loop export renders it: what is read
// from the record when the export starts, and the hits that bar holds. The
// bar is always 16 sixteenth-note steps, whatever the scene's step count, and
// never swung.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "model/pattern.h"
#include "model/slice.h"

namespace norv::engine {
class AudioBuffer;
}

namespace norv {

struct State;

inline constexpr int kLoopSteps = 16;
inline constexpr int kFlamHits = 4;

// A pattern row as the bar reads it: its first 16 steps (those beyond the
// scene's step count included) and whether the row sounds.
struct LoopRow {
    bool audible = false;
    std::array<StepState, kLoopSteps> steps{};
};

// Everything the render needs, copied from the record so that later edits,
// a new sample or a deleted slice leave a running export alone.
struct LoopSnapshot {
    std::shared_ptr<engine::AudioBuffer> sample;  // as decoded: all channels, its own rate
    std::vector<Slice> slices;                    // by slice position
    std::vector<std::optional<LoopRow>> rows;     // by slice position; none where the pattern has no row
    double bpm = 120;
    double masterVolume = 1;
    std::optional<double> stretch;  // the slices' stretch factor at bpm, when they follow the tempo
};

LoopSnapshot takeLoopSnapshot(const State& s);

// Length of one step, (60 / bpm) / 4 seconds.
double loopStepSeconds(double bpm);
// Frames of the 16-step bar at `sampleRate`, rounded up to a whole frame.
std::size_t loopFrameCount(double bpm, double sampleRate);

struct LoopHit {
    int slice;    // slice position
    double time;  // seconds from the start of the bar
};

// Step by step, row by row: a trigger is one hit at the step's start, a flam
// four hits a quarter of a step apart; rows that do not sound give nothing.
std::vector<LoopHit> loopHits(const LoopSnapshot& snapshot);

}  // namespace norv
