#pragma once
// Time-stretching without a change of pitch, over frames held whole in
// memory. Plain C++, no Qt: it runs on whatever thread calls it.
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace norv {

// How to stretch: Fast costs about a third of Best, with onsets inside the
// material up to 3 ms off their stretched place; Best keeps them within a
// millisecond. Both keep the pitch of a steady tone within a hertz.
enum class StretchQuality { Fast, Best };

// `channels` (all the same length, at `sampleRate`) played `ratio` times as
// long, pitch unchanged: each result holds round(length x ratio) frames and
// starts where the input starts (the engine's own delay is taken out), so a
// sound at input frame n is heard near frame n x ratio. A ratio of 1 or an
// empty input gives a copy.
std::vector<std::vector<float>> timeStretch(std::span<const std::span<const float>> channels, double sampleRate,
                                            double ratio, StretchQuality quality);

// timeStretch a block of input at a time: the engine studies the whole input
// when made, then each feedBlock() stretches the next block, adding what the
// engine hands back to frames(); once the input is all fed, frames() holds
// exactly timeStretch's result. The input must outlive it.
class BlockStretcher {
public:
    BlockStretcher(std::span<const std::span<const float>> channels, double sampleRate, double ratio,
                   StretchQuality quality);
    ~BlockStretcher();

    // False when the input was all fed already.
    bool feedBlock();
    bool done() const { return fed_ == length_; }
    const std::vector<float>& frames(std::size_t channel) const { return out_[channel]; }
    std::size_t length() const { return wanted_; }  // of the result
    std::vector<std::vector<float>> take() { return std::move(out_); }

private:
    struct Engine;
    static constexpr std::size_t kBlockFrames = 4096;

    std::vector<std::span<const float>> channels_;
    std::size_t length_;
    std::size_t wanted_;
    std::size_t fed_ = 0;
    std::unique_ptr<Engine> engine_;
    std::vector<std::vector<float>> out_;
    std::vector<const float*> sources_;
    std::vector<float*> targets_;
};

// One channel.
std::vector<float> timeStretch(std::span<const float> frames, double sampleRate, double ratio,
                               StretchQuality quality);

}  // namespace norv
