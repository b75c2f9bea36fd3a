// Sampler voices: one voice per note at the note's pitch, rendered offline.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/state.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "support/envelope.h"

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
        installOutputContext(offline, state.effects);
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
    // Past the 1 ms rise and before either fade-out: rate 1 reads frame n,
    // rate 2 frame 2n.
    for (std::size_t n : {100u, 500u, 800u}) {
        const double expected = (static_cast<double>(n) + 2.0 * n) / 4096.0;
        EXPECT_NEAR(left[n], expected, 1e-4) << "frame " << n;
    }
    // Note 72 has ended after half the slice's frames; note 60 plays on;
    // both stay registered.
    EXPECT_NEAR(left[1030], 1030.0 / 4096.0, 1e-4);
    EXPECT_NEAR(left[2100], 0, 1e-6);
    EXPECT_EQ(state.playingSources.size(), 2u);
}

// A shot voice plays the whole slice at the note's pitch factor (the slice's
// pitch times the transposition), fading out over the end of that length.
struct SamplerLengthCase {
    const char* name;
    double slicePitch;
    int note;
    double factor;   // the rate the slice is read at
    double seconds;  // how long its 0.25 s last at that rate
};

void PrintTo(const SamplerLengthCase& c, std::ostream* os) { *os << c.name; }

class SamplerLength : public SamplerVoicesTest, public ::testing::WithParamInterface<SamplerLengthCase> {};

TEST_P(SamplerLength, ShotVoiceLastsThePitchedLengthWithItsFadeOut) {
    const SamplerLengthCase& c = GetParam();
    state.slices[0]->end = 0.25;
    state.slices[0]->pitch = c.slicePitch;
    playSliceSampler(0, c.note);
    auto out = offline->startRendering();
    const float* left = out->getChannelData(0);

    const Envelope shape{{{0, 0}, {0.001, 1}, {c.seconds - 0.05, 1}, {c.seconds, 0}}};
    for (std::size_t n = 0; n < out->length(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        // The sample rises in a straight line: read at the factor (between
        // frames, and past the slice's last one on the same slope), the line.
        const double expected = t < c.seconds ? static_cast<double>(n) * c.factor / 4096.0 * shape(t) : 0.0;
        ASSERT_NEAR(left[n], expected, 2e-6) << c.name << ", frame " << n;
    }
    EXPECT_TRUE(state.playingSources.contains(samplerVoiceKey(c.note))) << "registered until its note-off";
}

INSTANTIATE_TEST_SUITE_P(Notes, SamplerLength,
                         ::testing::Values(SamplerLengthCase{"OctaveDown", 1, 48, 0.5, 0.5},
                                           SamplerLengthCase{"OctaveUp", 1, 72, 2, 0.125},
                                           SamplerLengthCase{"SliceUpNoteDown", 2, 48, 1, 0.25},
                                           SamplerLengthCase{"SliceDownNoteDown", 0.5, 48, 0.25, 1.0}),
                         [](const auto& info) { return std::string(info.param.name); });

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
