/*
 * Edits a control-side timeline and sends it to the render side after each change. Times pass
 * through clampTime, which moves past times up to now, and each edit ends in publish(). value()
 * reads the same timeline at the current frame, except in the frame of a cancel, when it returns
 * the value saved before the events were removed.
 */
#include "audio/engine/nodes/audio_param.h"
#include "audio/engine/commands.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/render/context_core.h"
#include "audio/engine/errors.h"

namespace norv::engine {

AudioParam::AudioParam(ContextCore& core, ParamRenderState& render, float defaultValue, float minValue,
                       float maxValue)
    : core_(core), render_(render), timeline_(defaultValue, core.sampleRate()), default_(defaultValue),
      min_(minValue), max_(maxValue) {}

float AudioParam::value() const {
    if (heldFrame_ == core_.currentFrame()) return heldValue_;
    double v = timeline_.valueAt(core_.currentFrame());
    // NaN would pass through std::clamp unchanged, so it is replaced by the default first. The
    // range is applied only on reading: the timeline keeps values as they were given.
    if (std::isnan(v)) v = default_;
    return static_cast<float>(std::clamp(v, static_cast<double>(min_), static_cast<double>(max_)));
}

double AudioParam::clampTime(double t) const {
    if (!std::isfinite(t) || t < 0) throw RangeError("automation time must be finite and not negative");
    return std::max(t, core_.currentTime());
}

void AudioParam::setValue(float v) { setValueAtTime(v, core_.currentTime()); }

AudioParam& AudioParam::setValueAtTime(float v, double time) {
    const double t = clampTime(time);
    // An event already in effect must end the hold, or value() would go on returning the held
    // value for the rest of this frame. A future event leaves the hold in place.
    if (timeToFrame(t, core_.sampleRate()) <= core_.currentFrame()) heldFrame_ = -1;
    timeline_.insert(ParamEvent::Type::SetValue, v, t);
    publish();
    return *this;
}

AudioParam& AudioParam::linearRampToValueAtTime(float v, double endTime) {
    const double t = clampTime(endTime);
    const auto& events = timeline_.events();
    // A ramp needs an event to start from. With an empty timeline at time 2, a ramp to 1 at time 3
    // first gets a SetValue of the current value at 2, so it runs over that one second.
    const bool hasPrevious = !events.empty() && events.front().time <= t;
    if (!hasPrevious) timeline_.insert(ParamEvent::Type::SetValue, value(), core_.currentTime());
    timeline_.insert(ParamEvent::Type::LinearRamp, v, t);
    publish();
    return *this;
}

AudioParam& AudioParam::cancelScheduledValues(double cancelTime) {
    const double t = clampTime(cancelTime);
    // Read before the events go. On a second cancel in the same frame this returns the value
    // already held, so the hold survives repeated cancels.
    const float before = value();
    timeline_.cancelFrom(t);
    heldFrame_ = core_.currentFrame();
    heldValue_ = before;
    publish();
    return *this;
}

AudioParam& AudioParam::cancelAndHoldAtTime(double cancelTime) {
    const double t = clampTime(cancelTime);
    double held = timeline_.valueAt(timeToFrame(t, core_.sampleRate()));
    if (std::isnan(held)) held = default_;
    const auto& events = timeline_.events();
    const auto next = std::find_if(events.begin(), events.end(), [t](const ParamEvent& e) { return e.time >= t; });
    // If the first event at or after t is a ramp, t lies on its slope. With 0 set at 1 s and a
    // ramp to 1 at 3 s, holding at 2 s gives 0.5; a new ramp to 0.5 at 2 s keeps the slope, where
    // a SetValue would flatten the part before it.
    const bool rampUnderWay = next != events.end() && next->type == ParamEvent::Type::LinearRamp;
    timeline_.cancelFrom(t);
    timeline_.insert(rampUnderWay ? ParamEvent::Type::LinearRamp : ParamEvent::Type::SetValue,
                     static_cast<float>(held), t);
    publish();
    return *this;
}

std::vector<ParamEvent> AudioParam::eventsFrom(double time) const {
    const auto& events = timeline_.events();
    const auto from = std::find_if(events.begin(), events.end(), [time](const ParamEvent& e) { return e.time >= time; });
    return {from, events.end()};
}

void AudioParam::publish() {
    // Pruning before sending keeps the list passed to the render side short; up to eight events
    // are left alone.
    if (timeline_.events().size() > 8) timeline_.pruneBefore(core_.currentFrame());
    commands::replaceTimeline(core_, render_, timeline_);
}

}  // namespace norv::engine
