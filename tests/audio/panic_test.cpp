// The panic: every live voice and the preview fall silent, each voice over
// its own fade-out, whatever started it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "playing/slice_playing.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

double peakBetween(const std::vector<float>& x, double from, double to, double rate) {
    double peak = 0;
    for (auto n = static_cast<std::size_t>(from * rate); n < std::min(x.size(), static_cast<std::size_t>(to * rate)); ++n)
        peak = std::max(peak, std::fabs(static_cast<double>(x[n])));
    return peak;
}

TEST_F(VoiceTest, StopAllSoundSilencesLoopsSamplerVoicesAndThePreview) {
    addSlice(0, 1024, 1, 20)->mode = SliceMode::Loop;  // fades out over 20 ms
    addSlice(1024, 2048, 1, 50)->mode = SliceMode::Loop;
    playSlice(0);
    playSliceSampler(1, 67);
    playFullAudio();
    ASSERT_EQ(state.playingSources.size(), 2u);
    ASSERT_TRUE(state.fullAudioSource);

    const double panic = 0.5;
    at(panic, [] {
        stopAllSound();
        EXPECT_TRUE(state.playingSources.empty());
        EXPECT_FALSE(state.fullAudioSource);
    });
    const Rendered out = render();
    EXPECT_GT(peakBetween(out.left, 0.25, panic, kRate), 0.2) << "sounding before";
    // The preview stops at once; each voice is gone after its own fade-out.
    EXPECT_LT(peakBetween(out.right, panic + 0.005, 2.0, kRate), 1e-6) << "the preview";
    EXPECT_GT(peakBetween(out.left, panic + 0.03, panic + 0.04, kRate), 0.01) << "the 50 ms fade still running";
    EXPECT_LT(peakBetween(out.left, panic + 0.05 + 0.005, 2.0, kRate), 1e-6);
}

TEST_F(VoiceTest, StopAllSoundWithNothingSoundingDoesNothing) {
    EXPECT_NO_THROW(stopAllSound());
    EXPECT_TRUE(state.playingSources.empty());
}

}  // namespace
}  // namespace norv::test
