// The kept stretches follow the sample in use: a worker finishing late for a
// sample that was replaced must not drop the results of the new one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/engine/audio_buffer.h"
#include "stretch/stretched_frames.h"

namespace norv {
namespace {

std::shared_ptr<engine::AudioBuffer> toneSample(double hz) {
    auto sample = engine::AudioBuffer::create(1, 4800, 48000);
    float* frames = sample->getChannelData(0);
    for (int i = 0; i < 4800; ++i) frames[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / 48000));
    return sample;
}

const StretchRequest kRequest{{0, 4800}, 1.25, StretchQuality::Fast, false, false};

class KeptStretches : public testing::Test {
protected:
    void TearDown() override { invalidateStretchedFrames(); }
};

TEST_F(KeptStretches, AResultForAReplacedSampleStillInUseLeavesTheNewSamplesResults) {
    const auto before = toneSample(440);  // kept alive, as the undo history keeps it
    const auto after = toneSample(660);
    keepStretchesFor(after);
    const auto kept = stretchedFrames(after, kRequest);

    const auto late = stretchedFrames(before, kRequest);  // a worker that began before the change
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->empty());
    EXPECT_EQ(findStretchedFrames(after, kRequest), kept);
    EXPECT_EQ(findStretchedFrames(before, kRequest), nullptr);
}

TEST_F(KeptStretches, AskingForAnotherSampleInUseKeepsItsResultsFromThenOn) {
    const auto first = toneSample(440);
    const auto second = toneSample(660);
    stretchedFrames(first, kRequest);
    keepStretchesFor(second);  // undo brought the other sample back
    EXPECT_EQ(findStretchedFrames(first, kRequest), nullptr);
    const auto made = stretchedFrames(second, kRequest);
    EXPECT_EQ(findStretchedFrames(second, kRequest), made);
}

TEST_F(KeptStretches, AFreedSamplesResultsGiveWayToTheNextOnes) {
    auto gone = toneSample(440);
    stretchedFrames(gone, kRequest);
    gone.reset();
    const auto next = toneSample(660);
    const auto made = stretchedFrames(next, kRequest);
    EXPECT_EQ(findStretchedFrames(next, kRequest), made);
}

}  // namespace
}  // namespace norv
