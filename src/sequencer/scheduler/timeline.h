#pragma once
// The sequencer's arithmetic of time: a step is a sixteenth note, swing
// lengthens the interval after every odd step, a flam is three hits a third
// of a step apart. Times in seconds on the audio clock.
#include <array>

namespace norv {

// Audio time scheduled ahead by each pass, and the pause between passes.
inline constexpr double kLookaheadSeconds = 0.025;
inline constexpr double kScheduleIntervalMs = 12;

// (60 / bpm) / 4.
double stepSeconds(double bpm);

// From step `step` to the next: d, or after an odd step d lengthened by
// 0.33 d × swing / 100.
double intervalAfterStep(int step, double stepLength, double swingPercent);

// While following a clock from outside the bar keeps the master's length:
// an odd step is delayed inside its pair by 0.33 d × swing / 100, an even
// one not at all.
double swingDelay(int step, double stepLength, double swingPercent);

// The three hits of a flam on a step sounding at `t`.
std::array<double, 3> flamHitTimes(double t, double stepLength);

}  // namespace norv
