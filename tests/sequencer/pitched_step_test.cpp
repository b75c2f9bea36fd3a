// A trigger step of a pitched or a reversed slice, played by the sequencer
// on an offline output: the voice lasts the slice's length at its pitch, with
// its fades, and a reversed slice's frames come last to first.
#include <gtest/gtest.h>

#include <memory>

#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "audio/output_stage.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/sequencer_hooks.h"

namespace norv::test {
namespace {

constexpr double kRate = 8000;
constexpr double kSampleValue = 0.5;

class PitchedStep : public ::testing::Test {
protected:
    void SetUp() override {
        state = State{};
        makeSceneCurrent(state, 0);
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kRate), kRate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = kSampleValue;
        state.audioBuffer = sample;
        invalidateSliceEffectsCache();
        setMasterVolume(1);
        offline = std::make_shared<engine::OfflineAudioContext>(2, static_cast<std::size_t>(kRate), kRate);
        installOutputContext(offline, state.effects);
    }
    void TearDown() override {
        stopSequencer();
        state = State{};
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
    }

    std::shared_ptr<engine::OfflineAudioContext> offline;
};

// Two octaves up a 0.2 s slice lasts 50 ms, its 20 ms fade-out whole at the
// end; an octave down 0.4 s, its fade-out over the last 20 ms of those.
TEST_F(PitchedStep, TriggerStepPlaysThePitchedLengthWithItsFadeOut) {
    for (const auto [pitch, seconds] : {std::pair{4.0, 0.05}, std::pair{0.5, 0.4}}) {
        SCOPED_TRACE(pitch);
        SetUp();
        auto slice = std::make_shared<Slice>();
        slice->end = 0.2;
        slice->pitch = pitch;
        slice->pan = -1;  // the left output carries it unscaled by the panner
        slice->fadeOut = 20;
        state.slices = {slice};
        initSequencerGrid();
        (*currentPattern(state))[0][0] = StepState::Trigger;

        startSequencer();  // its first pass places step 0 at the clock's present time, 0
        stopSequencer();
        const auto out = offline->startRendering();
        const float* left = out->getChannelData(0);
        for (std::size_t n = 0; n < out->length(); ++n) {
            const double t = static_cast<double>(n) / kRate;
            const double gain = t < 0.001              ? t / 0.001
                                : t < seconds - 0.02 ? 1
                                : t < seconds        ? (seconds - t) / 0.02
                                                     : 0;
            ASSERT_NEAR(left[n], kSampleValue * gain, 1e-5) << "frame " << n;
        }
    }
}

TEST_F(PitchedStep, TriggerStepOfAReversedSlicePlaysItsFramesLastToFirst) {
    const auto ramp = [](std::size_t i) { return 0.25 + static_cast<double>(i) / (2 * kRate); };
    for (std::size_t i = 0; i < state.audioBuffer->length(); ++i)
        state.audioBuffer->getChannelData(0)[i] = static_cast<float>(ramp(i));
    auto slice = std::make_shared<Slice>();
    slice->start = 0.25;
    slice->end = 0.5;
    slice->pan = -1;
    slice->fadeOut = 20;
    slice->reverse = true;
    state.slices = {slice};
    initSequencerGrid();
    (*currentPattern(state))[0][0] = StepState::Trigger;

    startSequencer();
    stopSequencer();
    const auto out = offline->startRendering();
    const float* left = out->getChannelData(0);
    const auto last = static_cast<std::size_t>(0.5 * kRate) - 1;
    for (std::size_t n = 0; n < out->length(); ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double gain = t < 0.001 ? t / 0.001 : t < 0.23 ? 1 : t < 0.25 ? (0.25 - t) / 0.02 : 0;
        const double material = n <= last - static_cast<std::size_t>(0.25 * kRate) ? ramp(last - n) : 0;
        ASSERT_NEAR(left[n], material * gain, 1e-5) << "frame " << n;
    }
}

}  // namespace
}  // namespace norv::test
