#include "multitempo/multitempo_take.h"

#include <cmath>

namespace norv {

void TakeKeeper::begin(RunState& s) {
    s.mtRecBuffersL.clear();
    s.mtRecBuffersR.clear();
    s.mtRecLength = 0;
    lostFrames_ = 0;
    full_ = false;
    started_ = false;
}

TakeKeeper::Outcome TakeKeeper::add(RunState& s, const float* left, const float* right, std::size_t frames,
                                    double playbackTime, double sampleRate) {
    Outcome outcome;
    if (full_) return outcome;
    const auto length = static_cast<long long>(frames);
    if (s.mtRecLength + length > maxFrames_) {
        full_ = true;
        outcome.full = true;
        return outcome;
    }
    // Consecutive blocks lie exactly one block apart on the clock.
    if (started_) {
        const long long apart = std::llround((playbackTime - lastTime_) * sampleRate);
        if (apart > length) outcome.framesLostBefore = apart - length;
        lostFrames_ += outcome.framesLostBefore;
    }
    started_ = true;
    lastTime_ = playbackTime;

    s.mtRecBuffersL.emplace_back(left, left + frames);
    const float* second = right ? right : left;
    s.mtRecBuffersR.emplace_back(second, second + frames);
    s.mtRecLength += length;
    outcome.kept = true;
    return outcome;
}

}  // namespace norv
