#pragma once
// Snap to zero: a slice edge moves to the nearest zero crossing of the
// sample's channel 0 within 5 ms, so a slice starts and ends without a click.
// A crossing lies at frame i when x[i − 1] and x[i] stand on either side of 0
// (x[i − 1] < 0 ≤ x[i], rising, or x[i − 1] > 0 ≥ x[i], falling); the edge
// goes to i / R. Where there is none within reach the edge stays.
#include <cstddef>
#include <vector>

#include "model/state.h"

namespace norv {

constexpr double kZeroCrossingReachSeconds = 0.005;

// Time t moved to the nearest crossing within reach (the earlier one of two
// equally near), or t itself.
double nearestZeroCrossing(const float* values, std::size_t n, double sampleRate, double t);

// An edge as the record's setting wants it: t itself while Snap to zero is
// off or there is no sample, otherwise the nearest crossing of channel 0.
double snappedEdge(const State& s, double t);

// Each of the edges, as snappedEdge places it.
std::vector<double> snappedEdges(const State& s, std::vector<double> edges);

// Both edges of every slice, as snappedEdge places them.
void snapSliceEdges(const State& s, std::vector<SliceRef>& slices);

}  // namespace norv
