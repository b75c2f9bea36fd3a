#include "audio/engine/nodes/param_timeline.h"

#include "audio/engine/render/quantum_math.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace norv::engine {
namespace {

// Value of the segment that ends at events[next] (or holds after the last
// event), at frame n, given the index of the next event after n.
double segmentValue(const std::vector<ParamEvent>& events, std::size_t next, float base, std::int64_t n,
                    double sampleRate) {
    if (next == 0) return base;
    const ParamEvent& previous = events[next - 1];
    if (next < events.size() && events[next].type == ParamEvent::Type::LinearRamp) {
        const ParamEvent& ramp = events[next];
        const double t = static_cast<double>(n) / sampleRate;
        const double span = ramp.time - previous.time;
        if (span <= 0) return ramp.value;
        return previous.value + (static_cast<double>(ramp.value) - previous.value) * (t - previous.time) / span;
    }
    return previous.value;
}

// out[k] = first + step * k, clamped to [lo, hi]. Kept out of line: with
// the count a compile-time constant (a whole quantum) the loop becomes
// vector code, which it does not once inlined into its caller.
template <class Count>
[[gnu::noinline]] void fillLine(float* __restrict out, Count count, double first, double step, double lo,
                                double hi) {
    for (int k = 0; k < count; ++k) out[k] = static_cast<float>(std::min(std::max(first + step * k, lo), hi));
}

}  // namespace

void ParamTimeline::insert(ParamEvent::Type type, float value, double time) {
    const ParamEvent event{type, time, timeToFrame(time, sampleRate_), value};
    auto at = std::upper_bound(events_.begin(), events_.end(), time,
                               [](double t, const ParamEvent& e) { return t < e.time; });
    events_.insert(at, event);
}

void ParamTimeline::cancelFrom(double time) {
    auto at = std::lower_bound(events_.begin(), events_.end(), time,
                               [](const ParamEvent& e, double t) { return e.time < t; });
    events_.erase(at, events_.end());
}

void ParamTimeline::pruneBefore(std::int64_t frame) {
    // Keep the last event at or before `frame`: it is the held value or the
    // start of the ramp in progress.
    std::size_t keepFrom = 0;
    for (std::size_t i = 0; i < events_.size() && events_[i].frame <= frame; ++i) keepFrom = i;
    if (keepFrom > 0) events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(keepFrom));
}

double ParamTimeline::valueAt(std::int64_t frame) const {
    auto next = std::upper_bound(events_.begin(), events_.end(), frame,
                                 [](std::int64_t f, const ParamEvent& e) { return f < e.frame; });
    return segmentValue(events_, static_cast<std::size_t>(next - events_.begin()), base_, frame, sampleRate_);
}

void ParamRenderState::swapTimeline(ParamTimeline& incoming) {
    std::swap(timeline_, incoming);
    next_ = 0;
}

float ParamRenderState::clamp(double v) const {
    if (std::isnan(v)) v = timeline_.baseValue();
    return static_cast<float>(std::clamp(v, static_cast<double>(min_), static_cast<double>(max_)));
}

void ParamRenderState::seek(std::int64_t frame) {
    const auto& events = timeline_.events();
    while (next_ < events.size() && events[next_].frame <= frame) ++next_;
}

float ParamRenderState::computeAt(std::int64_t frame) {
    seek(frame);
    return clamp(segmentValue(timeline_.events(), next_, timeline_.baseValue(), frame, timeline_.sampleRate()));
}

void ParamRenderState::rampFrom(std::int64_t from, double& first, double& step) const {
    const auto& events = timeline_.events();
    const double rate = timeline_.sampleRate();
    first = segmentValue(events, next_, timeline_.baseValue(), from, rate);
    const ParamEvent& previous = events[next_ - 1];
    const ParamEvent& ramp = events[next_];
    // The ramp is linear in the frame: its first value plus a fixed step per
    // frame, instead of two divisions at every frame.
    step = (static_cast<double>(ramp.value) - previous.value) / ((ramp.time - previous.time) * rate);
}

bool ParamRenderState::inRange(double first, double step) const {
    // first + step * k only moves one way as k grows, rounding included: in
    // range at both ends, the line is in range throughout.
    const double last = first + step * kFrameOffsets[kQuantumFrames - 1];
    const auto lo = static_cast<double>(min_), hi = static_cast<double>(max_);
    return std::isfinite(first) && std::isfinite(step) && first >= lo && first <= hi && last >= lo && last <= hi;
}

void ParamRenderState::fillRamp(std::int64_t from, std::int64_t to, float* values) const {
    double first, step;
    rampFrom(from, first, step);
    const auto count = static_cast<int>(to - from);
    if (!std::isfinite(first) || !std::isfinite(step)) {
        for (int k = 0; k < count; ++k)
            values[k] = clamp(segmentValue(timeline_.events(), next_, timeline_.baseValue(), from + k,
                                           timeline_.sampleRate()));
        return;
    }
    const auto lo = static_cast<double>(min_), hi = static_cast<double>(max_);
    if (count == kQuantumFrames && inRange(first, step)) {
        fillLineQuantum(values, first, step);
    } else if (count == kQuantumFrames) {
        fillLine(values, std::integral_constant<int, kQuantumFrames>{}, first, step, lo, hi);
    } else {
        fillLine(values, count, first, step, lo, hi);
    }
}

bool ParamRenderState::computeLine(std::int64_t frame0, double& first, double& step) {
    const auto& events = timeline_.events();
    seek(frame0);
    const bool inRamp = next_ < events.size() && next_ > 0 && events[next_].type == ParamEvent::Type::LinearRamp;
    if (!inRamp || events[next_].frame < frame0 + kQuantumFrames) return false;
    rampFrom(frame0, first, step);
    return inRange(first, step);
}

bool ParamRenderState::compute(std::int64_t frame0, float* values) {
    const auto& events = timeline_.events();
    const double rate = timeline_.sampleRate();
    const float base = timeline_.baseValue();
    seek(frame0);
    const std::int64_t frameEnd = frame0 + kQuantumFrames;
    // Constant over the whole quantum: no event inside it, and not in a ramp.
    const bool inRamp = next_ < events.size() && next_ > 0 && events[next_].type == ParamEvent::Type::LinearRamp;
    if (!inRamp && (next_ == events.size() || events[next_].frame >= frameEnd)) {
        values[0] = clamp(segmentValue(events, next_, base, frame0, rate));
        return true;
    }
    std::int64_t n = frame0;
    while (n < frameEnd) {
        seek(n);
        const std::int64_t segmentEnd = next_ < events.size() ? std::min(events[next_].frame, frameEnd) : frameEnd;
        const bool ramp = next_ < events.size() && next_ > 0 && events[next_].type == ParamEvent::Type::LinearRamp;
        if (ramp) {
            fillRamp(n, segmentEnd, values + (n - frame0));
            n = segmentEnd;
        } else {
            const float v = clamp(segmentValue(events, next_, base, n, rate));
            for (; n < segmentEnd; ++n) values[n - frame0] = v;
        }
    }
    return false;
}

}  // namespace norv::engine
