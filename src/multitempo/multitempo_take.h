#pragma once
// What the multi-tempo recorder keeps of a take, free of the audio graph: the
// captured blocks of both channels, in order, in the record
// (state.mtRecBuffersL and mtRecBuffersR, the frame count in mtRecLength).
// It also watches the blocks' times: the capture node hands over blocks in
// order, but when the user-interface thread stalls for seconds it has to drop
// some, which shows as a gap between two blocks. Such frames are counted,
// never silently lost. A take stops growing at the longest length a WAV
// file's 32-bit size fields can hold.
#include <cstddef>

#include "model/state.h"

namespace norv {

inline constexpr std::size_t kTakeBlockFrames = 4096;

// The longest take a 16-bit stereo WAV file can hold, in whole blocks:
// 262,143 blocks, about 6 h 13 min at 48 kHz.
inline constexpr long long kMaxTakeFrames =
    static_cast<long long>((0xFFFFFFFFull - 36) / 4 / kTakeBlockFrames * kTakeBlockFrames);

class TakeKeeper {
public:
    explicit TakeKeeper(long long maxFrames = kMaxTakeFrames) : maxFrames_(maxFrames) {}

    // Empties the record's block lists and the counts of a new take.
    void begin(RunState& s);

    struct Outcome {
        bool kept = false;
        long long framesLostBefore = 0;  // frames missing between the previous block and this one
        bool full = false;               // the take is at its longest: this block and all later ones are left out
    };

    // Appends a copy of a captured block: `right` null for a single-channel
    // block, whose one channel goes to both sides. `playbackTime` is the
    // block's time on the audio clock.
    Outcome add(RunState& s, const float* left, const float* right, std::size_t frames, double playbackTime,
                double sampleRate);

    long long lostFrames() const { return lostFrames_; }
    long long maxFrames() const { return maxFrames_; }

private:
    long long maxFrames_;
    long long lostFrames_ = 0;
    bool full_ = false;
    bool started_ = false;
    double lastTime_ = 0;
};

}  // namespace norv
