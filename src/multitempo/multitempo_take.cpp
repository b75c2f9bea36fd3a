/*
 * Writes blocks to the capture file, filling gaps in their times with silence, until the take is
 * full, fails or is finished.
 */
#include "multitempo/multitempo_take.h"

#include <algorithm>
#include <cmath>

namespace norv {

// The new file is made last: if that throws, no file is set and later blocks are ignored.
void TakeKeeper::begin(RunState& s) {
    file_.reset();
    s.mtRecLength = 0;
    lostFrames_ = 0;
    over_ = false;
    started_ = false;
    file_ = std::make_unique<CaptureFile>(2);
}

TakeKeeper::Outcome TakeKeeper::add(RunState& s, const float* left, const float* right, std::size_t frames,
                                    double playbackTime, double sampleRate) {
    Outcome outcome;
    if (over_ || !file_) return outcome;
    const auto length = static_cast<long long>(frames);
    // Consecutive blocks lie exactly one block apart on the clock.
    long long gap = 0;
    // At 48000 Hz, 4096-frame blocks at 0 s and 0.256 s lie 12288 frames apart, so 8192 are
    // missing. Blocks closer than their length count as no gap.
    if (started_) gap = std::max(0LL, std::llround((playbackTime - lastTime_) * sampleRate) - length);
    // Silence counts towards the limit too.
    if (s.mtRecLength + gap + length > maxFrames_) {
        over_ = true;
        outcome.full = true;
        return outcome;
    }
    started_ = true;
    lastTime_ = playbackTime;

    interleaved_.resize(2 * frames);
    const float* second = right ? right : left;
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved_[2 * i] = left[i];
        interleaved_[2 * i + 1] = second[i];
    }
    if (!file_->appendSilence(static_cast<std::size_t>(gap)) || !file_->append(interleaved_.data(), frames)) {
        over_ = true;
        outcome.failed = true;
        return outcome;
    }
    outcome.framesLostBefore = gap;
    lostFrames_ += gap;
    s.mtRecLength = file_->frames();
    outcome.kept = true;
    return outcome;
}

// Blocks arriving later are ignored; the lost count stays readable.
std::unique_ptr<CaptureFile> TakeKeeper::finish(RunState& s) {
    s.mtRecLength = 0;
    over_ = true;
    return std::move(file_);
}

}  // namespace norv
