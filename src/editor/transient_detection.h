#pragma once
// Cutting a sample into slices at its transients: a region opens at a jump
// between neighbouring values larger than the threshold and closes at the
// first calm frame once it is longer than 0.2 s.
#include <cstddef>
#include <string>
#include <vector>

#include "model/state.h"

namespace norv {

// The sensitivity slider: 0.1 to 1 in steps of 0.05, start 0.5.
constexpr double kSensitivityMin = 0.1;
constexpr double kSensitivityMax = 1.0;
constexpr double kSensitivityStep = 0.05;
constexpr double kSensitivityStart = 0.5;
// A region must last longer than this before a calm frame closes it.
constexpr double kMinimumRegionSeconds = 0.2;

// Jump threshold for slider value s: 0.15 × (1 − s).
double transientThreshold(double sensitivity);

// The slider's read-out: 100 minus s × 100, rounded, and "%" ("50%" at 0.5).
std::string sensitivityReadout(double sensitivity);

// Slices (with the creation values) for the regions found in n values at
// rate R. A region still open when the data ends becomes no slice.
std::vector<SliceRef> findTransientSlices(const float* values, std::size_t n, double sampleRate,
                                          double sensitivity);

}  // namespace norv
