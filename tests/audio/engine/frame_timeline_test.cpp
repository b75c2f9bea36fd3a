// Lost frames are found from the frames' timestamps and filled with silence of
// their duration; timestamp rounding and the jitter of variable-length frames are not.
#include "audio/engine/decoding/frame_timeline.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace norv::engine {
namespace {

struct Frame {
    std::optional<double> start;
    std::int64_t samples;
    int rate;
    std::int64_t silence;  // expected before it
};

void expectSilences(const std::vector<Frame>& frames, double filled, int gaps,
                    std::optional<double> statedLength = std::nullopt) {
    FrameTimeline timeline(statedLength);
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(timeline.silenceBefore(frames[i].start, frames[i].samples, frames[i].rate), frames[i].silence) << i;
    EXPECT_NEAR(timeline.filledSeconds(), filled, 1e-12);
    EXPECT_EQ(timeline.gaps(), gaps);
}

constexpr int k44 = 44100;
constexpr double kBlock = 4608.0 / k44;

TEST(FrameTimeline, ContiguousFramesNeedNoSilenceWhereverTheyStart) {
    expectSilences({{0.5, 4608, k44, 0}, {0.5 + kBlock, 4608, k44, 0}, {0.5 + 2 * kBlock, 4608, k44, 0}}, 0, 0);
}

TEST(FrameTimeline, LostFramesAreFilledByTheirDuration) {
    expectSilences({{0.0, 4608, k44, 0},
                    {3 * kBlock, 4608, k44, 2 * 4608},  // two blocks lost
                    {4 * kBlock, 4608, k44, 0},
                    {6 * kBlock, 4608, k44, 4608}},
                   3 * kBlock, 2);
}

TEST(FrameTimeline, RoundingAndShortJitterAreNotLosses) {
    expectSilences({{0.0, 1024, k44, 0},
                    {1024.0 / k44 + 0.0009, 1024, k44, 0},  // under a millisecond late
                    {2048.0 / k44 + 448.0 / k44, 576, k44, 0},  // Vorbis block switch: shorter than the frame
                    {2048.0 / k44 + 1024.0 / k44, 1024, k44, 0}},
                   0, 0);
}

TEST(FrameTimeline, ADamagedTimestampFarAheadIsNotFilled) {
    expectSilences({{0.0, 1024, k44, 0}, {3600.0, 1024, k44, 0}, {3600.0 + 1024.0 / k44, 1024, k44, 0}}, 0, 0);
}

// A damaged file can claim gap after gap; none lies past the length the file states.
TEST(FrameTimeline, NoSilenceIsPutPastTheStatedLength) {
    expectSilences({{1.0, 960, 48000, 0},
                    {1.5, 960, 48000, 24000 - 960},
                    {4.02, 960, 48000, 0},  // 3.02 s after the first frame: past the stated 3 s
                    {31.0, 960, 48000, 0}},
                   0.48, 1, 3.0);
}

TEST(FrameTimeline, FramesWithoutTimestampsCountTheirLength) {
    expectSilences({{0.0, 960, 48000, 0},
                    {std::nullopt, 960, 48000, 0},
                    {0.04 + 0.02, 960, 48000, 960}},  // the frame after the untimed one is missing
                   0.02, 1);
}

TEST(FrameTimeline, SilenceIsCountedAtTheRateOfTheFrameAfterTheGap) {
    expectSilences({{0.0, 4410, k44, 0}, {0.2, 4800, 48000, 4800}}, 0.1, 1);
}

}  // namespace
}  // namespace norv::engine
