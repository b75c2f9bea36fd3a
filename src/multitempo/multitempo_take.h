#pragma once
// What the multi-tempo recorder keeps of a take, free of the audio graph: the
// captured blocks, stereo, written to a capture file as they arrive (the
// frame count in state.mtRecLength), so memory does not grow with the take.
// It also watches the blocks' times: the capture node hands over blocks in
// order, but when the user-interface thread stalls for seconds it has to drop
// some, which shows as a gap between two blocks. Such a gap is written as
// silence of its exact length, so later sound keeps its place, and counted.
// A take stops growing at the longest length a WAV file's 32-bit size fields
// can hold.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "io/capture_file.h"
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

    // Starts a new take in a new capture file, the previous take's file gone;
    // throws std::runtime_error when the file cannot be made.
    void begin(RunState& s);

    struct Outcome {
        bool kept = false;
        long long framesLostBefore = 0;  // frames missing between the previous block and this one
        bool full = false;               // the take is at its longest: this block and all later ones are left out
        bool failed = false;             // the file could not be written (once): the take is over
    };

    // Appends a captured block: `right` null for a single-channel block,
    // whose one channel goes to both sides. `playbackTime` is the block's
    // time on the audio clock.
    Outcome add(RunState& s, const float* left, const float* right, std::size_t frames, double playbackTime,
                double sampleRate);

    // Ends the take and hands its file over (null when none was begun).
    std::unique_ptr<CaptureFile> finish(RunState& s);

    long long lostFrames() const { return lostFrames_; }
    // Why the file could not be written, after an outcome that failed.
    std::string error() const { return file_ ? file_->error() : std::string(); }
    long long maxFrames() const { return maxFrames_; }

private:
    long long maxFrames_;
    std::unique_ptr<CaptureFile> file_;
    std::vector<float> interleaved_;  // reused for every block
    long long lostFrames_ = 0;
    bool over_ = false;
    bool started_ = false;
    double lastTime_ = 0;
};

}  // namespace norv
