// Sampler voices: one voice per note at the note's pitch, rendered offline.
#include <gtest/gtest.h>

#include <cmath>

#include "model/state.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/master_volume.h"
#include "audio/output_stage.h"
#include "audio/sampler_voices.h"
#include "audio/voices.h"
#include "effects/dsp/slice_effects.h"

namespace norv::test {
namespace {

// A sample that rises by 1/4096 per frame, so the rendered slope tells the
// playback rate; offline output at the sample's rate.
class SamplerVoicesTest : public ::testing::Test {
protected:
    static constexpr double kRate = 4096;

    void SetUp() override {
        state = State{};
        setMasterVolume(1);
        auto sample = engine::AudioBuffer::create(1, 4096, kRate);
        for (std::size_t i = 0; i < 4096; ++i) sample->getChannelData(0)[i] = static_cast<float>(i) / 4096.0f;
        state.audioBuffer = sample;
        invalidateSliceEffectsCache();
        offline = std::make_shared<engine::OfflineAudioContext>(2, 4096, kRate);
        installOutputContext(offline);
        auto slice = std::make_shared<Slice>();
        slice->end = 0.5;
        slice->pan = -1;
        slice->fadeIn = 1;
        state.slices.push_back(slice);
    }
    void TearDown() override {
        state = State{};
        setMasterVolume(kStartMasterVolume);
    }

    double rateOf(int note) { return state.playingSources.at(samplerVoiceKey(note))->source->playbackRate().value(); }

    std::shared_ptr<engine::OfflineAudioContext> offline;
};

TEST_F(SamplerVoicesTest, PitchFollowsTheNoteFromMiddleCTimesTheSlicePitch) {
    EXPECT_DOUBLE_EQ(samplerPitchFactor(1, 60), 1);
    EXPECT_DOUBLE_EQ(samplerPitchFactor(1, 72), 2);
    EXPECT_DOUBLE_EQ(samplerPitchFactor(1, 48), 0.5);
    EXPECT_NEAR(samplerPitchFactor(1.5, 67), 1.5 * std::pow(2, 7 / 12.0), 1e-12);
}

TEST_F(SamplerVoicesTest, AChordGivesOneVoicePerNoteAndAReleaseStopsOnlyItsOwn) {
    for (int note : {60, 64, 72}) playSliceSampler(0, note);
    ASSERT_EQ(state.playingSources.size(), 3u);
    EXPECT_FLOAT_EQ(rateOf(60), 1);
    EXPECT_FLOAT_EQ(rateOf(64), static_cast<float>(std::pow(2, 4 / 12.0)));
    EXPECT_FLOAT_EQ(rateOf(72), 2);

    stopSliceSampler(64);
    EXPECT_EQ(state.playingSources.size(), 2u);
    EXPECT_TRUE(state.playingSources.contains(samplerVoiceKey(60)));
    EXPECT_TRUE(state.playingSources.contains(samplerVoiceKey(72)));
}

TEST_F(SamplerVoicesTest, TwoNotesSoundAsTheSumOfTheSliceAtTwoRates) {
    playSliceSampler(0, 60);
    playSliceSampler(0, 72);
    auto out = offline->startRendering();
    const float* left = out->getChannelData(0);
    // Past the 1 ms rise: rate 1 reads frame n, rate 2 frame 2n.
    for (std::size_t n : {100u, 500u, 1000u}) {
        const double expected = (static_cast<double>(n) + 2.0 * n) / 4096.0;
        EXPECT_NEAR(left[n], expected, 1e-4) << "frame " << n;
    }
    // Note 72 ends by itself, without a fade, after half the slice's frames;
    // note 60 plays on at full level; both stay registered.
    EXPECT_NEAR(left[1030], 1030.0 / 4096.0, 1e-4);
    EXPECT_NEAR(left[2040], 2040.0 / 4096.0, 1e-4);
    EXPECT_NEAR(left[2100], 0, 1e-6);
    EXPECT_EQ(state.playingSources.size(), 2u);
}

TEST_F(SamplerVoicesTest, ALoopVoiceLoopsUntilItsNoteOff) {
    state.slices[0]->mode = SliceMode::Loop;
    playSliceSampler(0, 60);
    offline->suspend(1.0 - 1024 / kRate, [] { stopSliceSampler(60); });
    auto out = offline->startRendering();
    const float* left = out->getChannelData(0);
    EXPECT_NEAR(left[2048 + 100], 100.0 / 4096.0, 1e-4) << "the loop did not wrap";
    EXPECT_NEAR(left[4095], 0, 1e-6) << "the note-off did not fade the loop out";
    EXPECT_FALSE(state.playingSources.contains(samplerVoiceKey(60)));
}

TEST_F(SamplerVoicesTest, NothingPlaysWithoutASampleOrForADisabledSlice) {
    state.slices[0]->enabled = false;
    playSliceSampler(0, 60);
    playSliceSampler(5, 60);
    state.slices[0]->enabled = true;
    state.audioBuffer.reset();
    playSliceSampler(0, 60);
    EXPECT_TRUE(state.playingSources.empty());
}

}  // namespace
}  // namespace norv::test
