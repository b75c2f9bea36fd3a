/*
 * Works out grid edges, the slices between them and a tempo guess from plain numbers, without
 * touching shared state. The edge functions return positions in ascending order for slicesBetween
 * to pair up; lengths that cannot be cut give no edges and so no slices.
 */
#include "editor/grid_slicing.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace norv {

namespace {

constexpr double kBeatsPerBar = 4;
constexpr double kShortestLastPartSeconds = 0.01;

}  // namespace

double gridNoteSeconds(GridDivision division, double bpm) {
    const double quarter = 60 / bpm;
    switch (division) {
        case GridDivision::Count: return 0;
        case GridDivision::Quarter: return quarter;
        case GridDivision::Eighth: return quarter / 2;
        case GridDivision::Sixteenth: return quarter / 4;
        case GridDivision::ThirtySecond: return quarter / 8;
    }
    return 0;
}

std::vector<double> countGridEdges(double duration, int count) {
    std::vector<double> edges;
    // Written as a negated comparison so that NaN is turned away too.
    if (!(duration > 0) || count < 1) return edges;
    for (int k = 0; k < count; ++k) edges.push_back(duration * k / count);
    edges.push_back(duration);
    return edges;
}

std::vector<double> noteGridEdges(double duration, double origin, double noteSeconds) {
    std::vector<double> edges;
    if (!(noteSeconds > 0) || !(origin >= 0) || !(origin < duration)) return edges;
    edges.push_back(origin);
    for (long long k = 1;; ++k) {
        // Measured from the origin each time, so rounding errors do not add up along the grid.
        const double edge = origin + static_cast<double>(k) * noteSeconds;
        if (edge >= duration) {
            // With notes of 0.5 s, a sample of 1.2 s gets a last edge at 1.2, while one of 1.005 s
            // ends its slices at 1.0 and leaves the last 5 ms out.
            if (duration - edges.back() >= kShortestLastPartSeconds) edges.push_back(duration);
            break;
        }
        edges.push_back(edge);
    }
    return edges;
}

std::vector<SliceRef> slicesBetween(const std::vector<double>& edges) {
    std::vector<SliceRef> slices;
    for (std::size_t k = 1; k < edges.size(); ++k) {
        if (!(edges[k] > edges[k - 1])) continue;  // two edges snapped to one crossing
        auto slice = std::make_shared<Slice>();
        slice->start = edges[k - 1];
        slice->end = edges[k];
        slices.push_back(std::move(slice));
    }
    return slices;
}

std::optional<double> guessTempo(double duration) {
    if (!(duration > 0) || !std::isfinite(duration)) return std::nullopt;
    const double oneBar = 60 * kBeatsPerBar / duration;
    // For 10 s one bar gives 24 BPM, so three bars are taken: 72 BPM. For 1 s one bar gives 240
    // BPM, which the loop halves to 120.
    double bpm = oneBar * std::max(1.0, std::ceil(kGuessedTempoMin / oneBar));
    while (bpm > kGuessedTempoMax) bpm /= 2;
    return std::round(bpm * 10) / 10;
}

std::string tempoReadout(double bpm) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f BPM", bpm);
    return text;
}

}  // namespace norv
