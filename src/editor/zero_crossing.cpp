/*
 * Moves slice edges to the nearest sign change in channel 0 when snapping is on and a sample is
 * loaded. The functions taking a State go through snappedEdge, which hands the search to
 * nearestZeroCrossing; a time with no crossing in reach comes back unchanged.
 */
#include "editor/zero_crossing.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/engine/audio_buffer.h"

namespace norv {

namespace {

// Frame positions are times multiplied by the rate: a time exactly 5 ms away
// may come out a hair beyond.
constexpr double kFrameTolerance = 1e-6;

// Needs i >= 1. Arriving at zero counts, leaving it does not: -0.2, 0, 0.3 crosses only at the 0.
bool crossingAt(const float* x, std::size_t i) {
    return (x[i - 1] < 0 && x[i] >= 0) || (x[i - 1] > 0 && x[i] <= 0);
}

}  // namespace

double nearestZeroCrossing(const float* values, std::size_t n, double sampleRate, double t) {
    if (n < 2 || !(sampleRate > 0) || !std::isfinite(t)) return t;
    const double at = t * sampleRate;
    const double reach = kZeroCrossingReachSeconds * sampleRate + kFrameTolerance;
    // Must come before the casts below, since converting a negative or oversized double to size_t
    // is undefined.
    if (at + reach < 1 || at - reach > static_cast<double>(n - 1)) return t;
    const auto first = static_cast<std::size_t>(std::max(1.0, std::ceil(at - reach)));
    const auto last = static_cast<std::size_t>(std::min(static_cast<double>(n - 1), std::floor(at + reach)));
    std::optional<std::size_t> best;
    for (std::size_t i = first; i <= last; ++i) {
        // The strict comparison keeps the earlier of two equally near crossings.
        if (crossingAt(values, i) && (!best || std::fabs(i - at) < std::fabs(*best - at))) best = i;
    }
    return best ? static_cast<double>(*best) / sampleRate : t;
}

double snappedEdge(const State& s, double t) {
    if (!s.snapToZero || !s.audioBuffer) return t;
    const engine::AudioBuffer& sample = *s.audioBuffer;
    return nearestZeroCrossing(sample.getChannelData(0), sample.length(), sample.sampleRate(), t);
}

std::vector<double> snappedEdges(const State& s, std::vector<double> edges) {
    for (double& edge : edges) edge = snappedEdge(s, edge);
    return edges;
}

void snapSliceEdges(const State& s, std::vector<SliceRef>& slices) {
    if (!s.snapToZero) return;
    for (const SliceRef& slice : slices) {
        // Changes the referenced slice itself, and each edge snaps independently of the other.
        slice->start = snappedEdge(s, slice->start);
        slice->end = snappedEdge(s, slice->end);
    }
}

}  // namespace norv
