#pragma once
// Control side of an automatable parameter. It keeps its own copy of the
// timeline, so `value` is the exact value at the context's current time
// (also in the middle of a ramp) without asking the render thread.
#include <cstdint>
#include <vector>

#include "audio/engine/nodes/param_timeline.h"

namespace norv::engine {

class ContextCore;

class AudioParam {
public:
    AudioParam(ContextCore& core, ParamRenderState& render, float defaultValue, float minValue, float maxValue);
    AudioParam(const AudioParam&) = delete;
    AudioParam& operator=(const AudioParam&) = delete;

    // The timeline's value at currentTime. Right after cancelScheduledValues
    // (before the clock moves on) it still reads the value the cancelled
    // automation had reached, so cancel + setValueAtTime(value(), now) holds
    // the sound where it is.
    float value() const;
    // Sets the value from now on: setValueAtTime(v, currentTime).
    void setValue(float v);
    AudioParam& setValueAtTime(float v, double time);
    AudioParam& linearRampToValueAtTime(float v, double endTime);
    AudioParam& cancelScheduledValues(double cancelTime);
    // Cancels the events from `cancelTime` on and holds the value the
    // automation has there: a ramp under way then ends at that value at that
    // time, so everything before it sounds as it would have.
    AudioParam& cancelAndHoldAtTime(double cancelTime);
    // The events scheduled at or after `time`, in time order.
    std::vector<ParamEvent> eventsFrom(double time) const;

    float defaultValue() const { return default_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }

private:
    double clampTime(double t) const;
    void publish();

    ContextCore& core_;
    ParamRenderState& render_;
    ParamTimeline timeline_;
    float default_, min_, max_;
    std::int64_t heldFrame_ = -1;  // clock frame at the last cancel
    float heldValue_ = 0;
};

}  // namespace norv::engine
