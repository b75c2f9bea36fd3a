#include "sequencer/clock/clock_estimator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace norv {

namespace {

constexpr double kClocksPerBeat = 24;
// How much wider than the best line a whole tempo's line may be and still be taken.
constexpr double kWholeTempoSlack = 0.001;

struct Point {
    double x, y;
};

double cross(const Point& o, const Point& a, const Point& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The points' upper and lower hulls, the points in order of x.
struct Hulls {
    std::vector<Point> upper, lower;

    explicit Hulls(const std::vector<Point>& points) {
        for (const Point& p : points) {
            while (upper.size() >= 2 && cross(upper[upper.size() - 2], upper.back(), p) >= 0) upper.pop_back();
            upper.push_back(p);
            while (lower.size() >= 2 && cross(lower[lower.size() - 2], lower.back(), p) <= 0) lower.pop_back();
            lower.push_back(p);
        }
    }

    // For the lines of slope `s`: the offsets of the highest and lowest points.
    std::pair<double, double> band(double s) const {
        double high = -std::numeric_limits<double>::infinity(), low = std::numeric_limits<double>::infinity();
        for (const Point& p : upper) high = std::max(high, p.y - s * p.x);
        for (const Point& p : lower) low = std::min(low, p.y - s * p.x);
        return {high, low};
    }
};

struct Fit {
    double slope = 0, offset = 0, width = std::numeric_limits<double>::infinity();
};

Fit fitAt(const Hulls& hulls, double slope) {
    const auto [high, low] = hulls.band(slope);
    return {slope, (high + low) / 2, high - low};
}

// The line whose largest vertical distance from a point is least: it runs
// parallel to an edge of one of the hulls.
Fit narrowest(const Hulls& hulls) {
    Fit best;
    for (const std::vector<Point>* hull : {&hulls.upper, &hulls.lower})
        for (std::size_t i = 1; i < hull->size(); ++i) {
            const Point& a = (*hull)[i - 1];
            const Point& b = (*hull)[i];
            const Fit fit = fitAt(hulls, (b.y - a.y) / (b.x - a.x));
            if (fit.width < best.width) best = fit;
        }
    return best;
}

double intervalOf(double bpm) { return 60.0 / (bpm * kClocksPerBeat); }

}  // namespace

void ClockEstimator::reset() {
    window_.clear();
    stray_.reset();
    line_.reset();
    count_ = 0;
}

void ClockEstimator::addClock(double when) {
    const Arrival arrival{count_++, when};
    if (!offLine(arrival)) {
        stray_.reset();
        window_.push_back(arrival);
        if (window_.size() > kWindow) window_.pop_front();
    } else if (!stray_ || lateness(*stray_) * lateness(arrival) < 0) {
        stray_ = arrival;
        return;
    } else {
        // Two clocks in a row off the line on the same side: the tempo
        // changed at the last clock on it.
        const Arrival last = window_.back();
        window_ = {last, *stray_, arrival};
        stray_.reset();
    }
    refit();
}

double ClockEstimator::lateness(const Arrival& a) const {
    return a.when - (line_->origin + line_->interval * static_cast<double>(a.index));
}

bool ClockEstimator::offLine(const Arrival& a) const {
    if (!line_ || window_.size() < 6) return false;
    // Allowance for the line's own uncertainty, which shrinks as it spans more clocks.
    const double allowed = 2 * kJitterBound * (1 + 2.0 / static_cast<double>(window_.size() - 1));
    return std::abs(lateness(a)) > allowed;
}

void ClockEstimator::refit() {
    if (window_.size() < 2) {
        line_.reset();
        return;
    }
    const Arrival first = window_.front();
    std::vector<Point> points;
    points.reserve(window_.size());
    for (const Arrival& a : window_)
        points.push_back({static_cast<double>(a.index - first.index), a.when - first.when});
    const Hulls hulls(points);
    Fit fit = narrowest(hulls);
    if (fit.slope > 0) {
        // The whole tempos on either side of the best line's.
        const double bpm = 60.0 / (fit.slope * kClocksPerBeat);
        const double allowed = std::min(2 * kJitterBound, fit.width + kWholeTempoSlack);
        Fit whole;
        for (double candidate : {std::floor(bpm), std::ceil(bpm)}) {
            const Fit f = fitAt(hulls, intervalOf(candidate));
            if (candidate > 0 && f.width <= allowed && f.width < whole.width) whole = f;
        }
        if (whole.width <= allowed) fit = whole;
    }
    line_ = Line{first.when + fit.offset - fit.slope * static_cast<double>(first.index), fit.slope};
}

std::optional<double> ClockEstimator::clockTime(std::int64_t index) const {
    if (!line_) return std::nullopt;
    return line_->origin + line_->interval * static_cast<double>(index);
}

std::optional<double> ClockEstimator::clockInterval() const {
    if (!line_) return std::nullopt;
    return line_->interval;
}

std::optional<double> ClockEstimator::bpm() const {
    if (!line_ || line_->interval <= 0) return std::nullopt;
    return 60.0 / (line_->interval * kClocksPerBeat);
}

std::optional<double> ClockEstimator::lastArrival() const {
    if (stray_) return stray_->when;
    if (window_.empty()) return std::nullopt;
    return window_.back().when;
}

double shownTempo(double bpm) { return std::round(bpm * 10) / 10; }

}  // namespace norv
