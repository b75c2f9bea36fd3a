#pragma once
// The automation timeline of one AudioParam: events in time order (equal
// times keep the order they were added), evaluated frame by frame. The same
// code answers the control side's `value` and fills the render side's blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

struct ParamEvent {
    enum class Type { SetValue, LinearRamp };
    Type type;
    double time;
    std::int64_t frame;  // first frame at or after time
    float value;
};

class ParamTimeline {
public:
    ParamTimeline(float baseValue, double sampleRate) : base_(baseValue), sampleRate_(sampleRate) {}

    void insert(ParamEvent::Type type, float value, double time);
    // Removes every event whose time is at or after `time` (a ramp's time is its end).
    void cancelFrom(double time);
    // Drops events that can no longer influence frames at or after `frame`.
    void pruneBefore(std::int64_t frame);

    bool empty() const { return events_.empty(); }
    const std::vector<ParamEvent>& events() const { return events_; }
    float baseValue() const { return base_; }
    double sampleRate() const { return sampleRate_; }

    // Unclamped value of the timeline at frame n.
    double valueAt(std::int64_t frame) const;

private:
    std::vector<ParamEvent> events_;
    float base_;
    double sampleRate_;
};

// Render-side reader of a timeline copy: evaluates consecutive quanta with a
// cursor that only moves forward. Swapping in a new copy resets the cursor.
class ParamRenderState {
public:
    ParamRenderState(float baseValue, float minValue, float maxValue, double sampleRate)
        : timeline_(baseValue, sampleRate), min_(minValue), max_(maxValue) {}

    // Exchanges the render copy with `incoming` (which then holds the old one).
    void swapTimeline(ParamTimeline& incoming);

    // Fills values for frames [frame0, frame0 + 128), clamped to the range.
    // Returns true when every frame has the same value (only values[0] is then
    // guaranteed to be set).
    bool compute(std::int64_t frame0, float* values);
    // Clamped value at a single frame (k-rate parameters).
    float computeAt(std::int64_t frame);
    // True when frames [frame0, frame0 + 128) lie on one stretch of a ramp,
    // in range throughout: compute() would fill frame k with
    // float(first + step * k) (fillLineQuantum), left to the caller instead.
    bool computeLine(std::int64_t frame0, double& first, double& step);

private:
    float clamp(double v) const;
    // Values of the ramp that ends at the next event, for frames [from, to).
    void fillRamp(std::int64_t from, std::int64_t to, float* values) const;
    // That ramp as its value at `from` and its step per frame.
    void rampFrom(std::int64_t from, double& first, double& step) const;
    // A quantum of that line needs no clamping.
    bool inRange(double first, double step) const;
    void seek(std::int64_t frame);

    ParamTimeline timeline_;
    float min_, max_;
    std::size_t next_ = 0;  // index of the first event whose frame is after the last seeked frame
};

}  // namespace norv::engine
