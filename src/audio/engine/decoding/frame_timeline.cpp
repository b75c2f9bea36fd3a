/*
 * Predicts each frame's start from the end of the one before, and turns a large enough lead over
 * it into silence.
 */
#include "audio/engine/decoding/frame_timeline.h"

#include <cmath>

namespace norv::engine {

std::int64_t FrameTimeline::silenceBefore(std::optional<double> start, std::int64_t samples, int rate) {
    const double duration = double(samples) / rate;
    std::int64_t silence = 0;
    if (start && !firstStart_) firstStart_ = start;
    if (start && nextStart_) {
        const double gap = *start - *nextStart_;
        const bool withinLength = !statedLength_ || *start - *firstStart_ <= *statedLength_ + kToleranceSeconds;
        // At 48 kHz a 1024-sample frame lasts 21.3 ms: starting 21.3 ms late it gets 1024 silent
        // samples, 10 ms late none.
        if (gap > kToleranceSeconds && gap >= duration - kToleranceSeconds && gap <= kLongestGapSeconds &&
            withinLength) {
            silence = std::llround(gap * rate);
            filled_ += double(silence) / rate;
            ++gaps_;
        }
    }
    if (start) nextStart_ = *start + duration;
    else if (nextStart_) *nextStart_ += duration;
    return silence;
}

}  // namespace norv::engine
