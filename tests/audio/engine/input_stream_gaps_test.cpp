// Capture from an input whose taker is held up: periods that find the ring
// full are lost, and the frames taken hold silence exactly where and as long
// as they were, so the sound after them keeps its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/engine/device/input_stream.h"

namespace norv::engine {
namespace {

constexpr unsigned kChannels = 2;
constexpr unsigned kPeriod = 64;

// An input fed by the test instead of a device thread: period n holds the
// values n * kPeriod + i on the left and their negatives on the right.
class HeldUpInput : public InputStream {
public:
    explicit HeldUpInput(std::size_t ringSamples) : InputStream(48000, kChannels, "held up", ringSamples) {}
    void close() override {}
    bool running() const override { return true; }

    void play(unsigned period) {
        std::vector<float> left(kPeriod), right(kPeriod);
        for (unsigned i = 0; i < kPeriod; ++i) {
            left[i] = static_cast<float>(period * kPeriod + i + 1);
            right[i] = -left[i];
        }
        const float* planes[] = {left.data(), right.data()};
        deliver(planes, kPeriod);
    }
};

// The frames a faithful capture of periods [0, periods) would give, with
// `silent` periods as silence.
std::vector<float> expected(unsigned periods, const std::vector<unsigned>& silent) {
    std::vector<float> out;
    for (unsigned p = 0; p < periods; ++p) {
        const bool lost = std::find(silent.begin(), silent.end(), p) != silent.end();
        for (unsigned i = 0; i < kPeriod; ++i) {
            const float v = lost ? 0.0f : static_cast<float>(p * kPeriod + i + 1);
            out.insert(out.end(), {v, -v});
        }
    }
    return out;
}

TEST(InputStreamGaps, LostPeriodsComeOutAsSilenceInTheirPlace) {
    HeldUpInput input(4 * kPeriod * kChannels);  // room for four periods
    std::vector<float> taken;
    for (unsigned p = 0; p < 2; ++p) input.play(p);
    input.takeFrames(taken);
    for (unsigned p = 2; p < 9; ++p) input.play(p);  // held up: 6, 7 and 8 find the ring full
    input.takeFrames(taken);
    for (unsigned p = 9; p < 11; ++p) input.play(p);
    input.play(11);
    input.takeFrames(taken);
    EXPECT_EQ(taken, expected(12, {6, 7, 8}));
    EXPECT_EQ(input.droppedSamples(), 3u * kPeriod * kChannels);
    EXPECT_EQ(input.samplesLostAtEnd(), 0u);
}

TEST(InputStreamGaps, SeveralGapsEachKeepTheirPlace) {
    HeldUpInput input(2 * kPeriod * kChannels);
    std::vector<float> taken;
    unsigned p = 0;
    for (int round = 0; round < 5; ++round) {
        for (int k = 0; k < 2 + round; ++k) input.play(p++);  // periods beyond the second are lost
        input.takeFrames(taken);
    }
    input.play(p++);  // marks the last round's gap
    input.takeFrames(taken);
    std::vector<unsigned> lost;
    p = 0;
    for (int round = 0; round < 5; ++round)
        for (int k = 0; k < 2 + round; ++k, ++p)
            if (k >= 2) lost.push_back(p);
    EXPECT_EQ(taken, expected(p + 1, lost));
}

TEST(InputStreamGaps, ALossThatRunsToTheEndIsToldApart) {
    HeldUpInput input(2 * kPeriod * kChannels);
    std::vector<float> taken;
    for (unsigned p = 0; p < 5; ++p) input.play(p);
    input.close();
    input.takeFrames(taken);
    EXPECT_EQ(taken, expected(2, {}));
    EXPECT_EQ(input.samplesLostAtEnd(), 3u * kPeriod * kChannels);
}

}  // namespace
}  // namespace norv::engine
