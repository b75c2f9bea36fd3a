#pragma once
// Keeps decoded frames at the times their timestamps give. A frame that starts
// later than the end of the frame before it, by at least its own length,
// follows frames that were lost (damaged data dropped by the demuxer or the
// decoder): their duration is to be filled with silence, so that everything
// after them stays at its true time. Shorter mismatches are the jitter of
// codecs whose frames vary in length (Vorbis), not lost frames.
#include <cstdint>
#include <optional>

namespace norv::engine {

class FrameTimeline {
public:
    // statedLength: the stream's length as its container states it, when it
    // does; frames said to start past it cannot follow lost frames (their
    // timestamps are damaged), so no silence is put before them.
    explicit FrameTimeline(std::optional<double> statedLength = std::nullopt) : statedLength_(statedLength) {}

    // Mismatches up to this are timestamp rounding.
    static constexpr double kToleranceSeconds = 0.001;
    // A gap longer than this is taken for a damaged timestamp and not filled.
    static constexpr double kLongestGapSeconds = 60.0;

    // A frame of `samples` samples at `rate` that starts at `start` seconds on
    // the stream's clock (none when it carries no timestamp). Returns how many
    // samples of silence, at that rate, go before it.
    std::int64_t silenceBefore(std::optional<double> start, std::int64_t samples, int rate);

    // Seconds of silence given out so far, and in how many gaps.
    double filledSeconds() const { return filled_; }
    int gaps() const { return gaps_; }

private:
    std::optional<double> statedLength_;
    std::optional<double> firstStart_;
    std::optional<double> nextStart_;  // where the frame after the last one belongs
    double filled_ = 0.0;
    int gaps_ = 0;
};

}  // namespace norv::engine
