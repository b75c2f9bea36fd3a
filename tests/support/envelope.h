#pragma once
// Expected gain envelopes for checking rendered voices.
#include <cstddef>
#include <utility>
#include <vector>

namespace norv::test {

// A piecewise-linear envelope through the points given, 0 before the first
// and the last value after the last; a point at the same time as the one
// before it is a jump.
struct Envelope {
    std::vector<std::pair<double, double>> points;
    double operator()(double t) const {
        if (points.empty() || t < points.front().first) return 0;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const auto [t0, v0] = points[i - 1];
            const auto [t1, v1] = points[i];
            if (t < t1) return t1 == t0 ? v1 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
        }
        return points.back().second;
    }
};

}  // namespace norv::test
