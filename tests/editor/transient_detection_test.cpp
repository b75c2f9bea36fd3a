/*
 * Feeds hand-built sample arrays to the detector and checks which frames each slice starts and
 * ends on. The cases together pin one rule: a jump between neighbouring samples above the
 * threshold opens a region, and the first calm frame more than 0.2 s later closes it. A region
 * that meets no closing frame yields no slice. The tests count in frames, while slices hold
 * seconds, so expectFrames converts between them.
 */
#include "editor/transient_detection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace norv;

namespace {

constexpr double kRate = 44100;

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kRate), 0.0f); }

std::vector<SliceRef> detect(const std::vector<float>& x, double sensitivity = kSensitivityStart) {
    return findTransientSlices(x.data(), x.size(), kRate, sensitivity);
}

void expectFrames(const SliceRef& slice, std::size_t startFrame, std::size_t endFrame) {
    EXPECT_DOUBLE_EQ(slice->start, startFrame / kRate);
    EXPECT_DOUBLE_EQ(slice->end, endFrame / kRate);
}

}  // namespace

TEST(TransientDetection, SilenceGivesNoSliceAtAnySetting) {
    const auto x = silence(2);
    for (double s : {0.1, 0.5, 1.0}) EXPECT_TRUE(detect(x, s).empty()) << s;
}

TEST(TransientDetection, SingleSpikeGivesOneSliceOfFloorDPlusOneFrames) {
    auto x = silence(1);
    x[1000] = 0.9f;
    const auto slices = detect(x);
    ASSERT_EQ(slices.size(), 1u);
    // 0.2 s is 8820 frames at this rate, so the first frame beyond it lies 8821 after the onset.
    expectFrames(slices[0], 1000, 1000 + 8821);

    Slice created;  // every other field has its creation value
    created.start = slices[0]->start;
    created.end = slices[0]->end;
    EXPECT_EQ(*slices[0], created);
}

TEST(TransientDetection, ThresholdFollowsTheSlider) {
    // At s = 0.5 the threshold is 0.075.
    auto x = silence(1);
    x[100] = 0.0749f;
    EXPECT_TRUE(detect(x, 0.5).empty());
    x[100] = 0.0751f;
    EXPECT_EQ(detect(x, 0.5).size(), 1u);
    EXPECT_TRUE(detect(x, 0.4).empty());  // 0.09 at s = 0.4
}

TEST(TransientDetection, FullSensitivityNoiseToTheEndGivesNoSlice) {
    // T = 0: only a frame equal to the one before is calm.
    std::vector<float> x(kRate);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 ? 0.01f : -0.01f) * (1 + i % 3);
    EXPECT_EQ(transientThreshold(1.0), 0);
    EXPECT_TRUE(detect(x, 1.0).empty());

    x[30000] = x[29999];  // one repeated value after more than 0.2 s closes the region
    // The region closes at 30000. Frame 30001 (0.02 after 0.03) opens another, which meets no calm
    // frame before the end, so only one slice comes back.
    const auto slices = detect(x, 1.0);
    ASSERT_EQ(slices.size(), 1u);
    expectFrames(slices[0], 1, 30000);
}

TEST(TransientDetection, OnsetInTheLastFifthOfASecondIsDropped) {
    auto x = silence(1);
    // The onset is frame 36100, so its closing frame would be 44921, past the last one at 44099.
    x[x.size() - 8000] = 0.9f;
    EXPECT_TRUE(detect(x).empty());
    x[x.size() - 8000] = 0;
    x[x.size() - 8822] = 0.9f;  // the closing frame is the last one
    const auto slices = detect(x);
    ASSERT_EQ(slices.size(), 1u);
    expectFrames(slices[0], x.size() - 8822, x.size() - 1);
}

TEST(TransientDetection, TwoHitsATenthApartGiveOneSlice) {
    auto x = silence(1);
    x[1000] = 0.9f;
    // This hit comes while the first region is still open, so it neither starts a slice nor moves
    // the end.
    x[1000 + 4410] = 0.9f;
    const auto slices = detect(x);
    ASSERT_EQ(slices.size(), 1u);
    expectFrames(slices[0], 1000, 1000 + 8821);
}

TEST(TransientDetection, JumpsThatGoOnKeepTheRegionOpen) {
    auto x = silence(2);
    for (std::size_t i = 500; i < 500 + 20000; i += 2) x[i] = 0.5f;  // alternating for 20000 frames
    x[30000] = 0.9f;                                                 // a second hit after the first closed
    const auto slices = detect(x);
    ASSERT_EQ(slices.size(), 2u);
    expectFrames(slices[0], 500, 500 + 20000);  // first calm frame after the jumps stop
    expectFrames(slices[1], 30000, 30000 + 8821);
    EXPECT_GT(slices[1]->start, slices[0]->end);
}

TEST(TransientDetection, SensitivityReadout) {
    // The readout runs against the setting: a higher value means a lower threshold and a smaller
    // percentage.
    EXPECT_EQ(sensitivityReadout(0.5), "50%");
    EXPECT_EQ(sensitivityReadout(0.1), "90%");
    EXPECT_EQ(sensitivityReadout(1.0), "0%");
    EXPECT_EQ(sensitivityReadout(0.55), "45%");
    EXPECT_EQ(sensitivityReadout(0.85), "15%");
    EXPECT_DOUBLE_EQ(transientThreshold(0.1), 0.135);
}
