// A slice voice on the real output: the level that reaches the sound server,
// the fade-out of a stopped voice, the dry level back whole with the reverb
// off or bypassed after the largest mix, a pitched slice lasting its pitched
// length, a slice played at once keeping its whole envelope, and a slice
// that follows the tempo heard stretched from its first start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "stretch/slice_stretch.h"
#include "effects/rack/effects_rack.h"
#include "integration/voices_jack_fixture.h"
#include "support/captured_sound.h"
#include "support/envelope.h"
#include "support/whole_take.h"
#include "support/slice_through_effects.h"

namespace norv::test {
namespace {

constexpr float kSampleValue = 0.5f;

class VoiceOnJack : public VoicesOnJackTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openOutput("norv-voices", 4));
        if (IsSkipped()) return;
        loadHeldLoop(kSampleValue);
        setMasterVolume(0.5);
    }

    void captureFrames(std::size_t frames) { ASSERT_TRUE(output.captureUntil(frames)); }

    // Records one take of slice 0 played for `held` seconds, then stopped,
    // and `after` seconds more; returns the take's xruns.
    int recordPlayedFor(double held, double after) {
        return output.record([&] {
            playSlice(0);
            captureFrames(output.frames(held));
            stopSlice(0);
            captureFrames(output.frames(held + after));
        });
    }
};

TEST_F(VoiceOnJack, CentredSliceIsHeardAtItsLevelAndStopsWithItsFadeOut) {
    TAKE_WHOLE_OR_SKIP([&] { return recordPlayedFor(0.5, 0.5); });

    const double level = kSampleValue * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    const auto fadeFrames = static_cast<std::size_t>(0.05 * rate);  // the default 50 ms
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        HeldSound sound;
        ASSERT_NO_FATAL_FAILURE(checkHeldThenFaded(output.capture->channel(c), level,
                                                   static_cast<std::size_t>(0.001 * rate), fadeFrames, sound));
        EXPECT_GT(sound.fall - sound.onset, static_cast<std::size_t>(0.4 * rate));
    }
}

// The reverb Mix at its top, then the reverb lamp or the bypass switched
// off: the held loop is heard at its full dry level on both sides.
TEST_F(VoiceOnJack, ReverbOffOrBypassAfterTheLargestMixGivesTheFullDryLevel) {
    const std::pair<const char*, std::function<void()>> switches[] = {
        {"reverb off", [] { toggleEffect("reverb", "reverbToggle"); }},
        {"bypass on", [] { applyBypassChange(true); }},
    };
    for (const auto& [name, switchOff] : switches) {
        SCOPED_TRACE(name);
        state.effects = Effects{};
        state.effects.reverb.mix = 50;
        updateReverbMix(state.effects);
        switchOff();
        TAKE_WHOLE_OR_SKIP([&] { return recordPlayedFor(0.3, 0.3); });

        const double level = kSampleValue * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
        for (unsigned c = 0; c < 2; ++c) {
            HeldSound sound;
            ASSERT_NO_FATAL_FAILURE(checkHeldThenFaded(output.capture->channel(c), level, output.frames(0.001),
                                                       output.frames(0.05), sound));
        }
    }
    state.effects = Effects{};
}

// An octave down, a 0.36 s shot slice sounds for 0.72 s: held at its level
// until its 50 ms fade-out, which ends at the pitched length. (Started a
// little ahead, so that the whole of its envelope is rendered.)
TEST_F(VoiceOnJack, SliceAnOctaveDownLastsItsPitchedLength) {
    state.slices = {sliceOver(0.25, 0.61, SliceMode::Shot, 0.8)};
    state.slices[0]->pitch = std::exp2(-12 / 12.0);
    TAKE_WHOLE_OR_SKIP([&] {
        return output.record([&] {
            playSlice(0, std::nullopt, output.context->currentTime() + 0.1);
            captureFrames(output.frames(1.2));
        });
    });

    const double level = kSampleValue * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    const std::size_t fadeFrames = output.frames(0.05);
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        HeldSound sound;
        ASSERT_NO_FATAL_FAILURE(
            checkHeldThenFaded(output.capture->channel(c), level, output.frames(0.001), fadeFrames, sound));
        const double heard = static_cast<double>(sound.fall - sound.onset + fadeFrames) / rate;
        EXPECT_NEAR(heard, 0.72, 3 / rate);
    }
}

// Played at once, a long slice whose effects take a while to compute (more
// than a period on most machines) keeps the whole of its envelope: the rise
// from the frame the voice starts at, and the fall that ends at its pitched
// length, every frame within 1e-5 of the processed material under that
// envelope.
TEST_F(VoiceOnJack, SliceStartedAtOnceKeepsItsWholeEnvelopeWhileItsEffectsAreComputed) {
    constexpr double kPitch = 4;
    constexpr double kContent = 11.5;
    loadSample(12, [](std::size_t i) { return 0.25 + 0.25 * std::sin(i * 0.001); });
    state.slices = {sliceOver(0.25, 0.25 + kContent, SliceMode::Shot, 0.8)};
    state.slices[0]->pitch = kPitch;
    state.slices[0]->fadeIn = 5;
    state.slices[0]->fadeOut = 20;
    // Stages that change no send of the output stage.
    state.effects.compressor = {4, 50, true};
    state.effects.overdrive = {50, 50, true};
    state.effects.decimator = {8, 50, true};
    TAKE_WHOLE_OR_SKIP([&] {
        invalidateSliceEffectsCache();
        return output.record([&] {
            playSlice(0);
            captureFrames(output.frames(kContent / kPitch + 0.3));
        });
    });

    const auto material = norv::test::recordSliceThroughEffects(0);
    const float* processed = material->getChannelData(0);
    const double level = 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    const double length = kContent / kPitch;
    const Envelope envelope{{{0, 0}, {0.005, level}, {length - 0.02, level}, {length, 0}}};
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const std::vector<float> heard = output.capture->channel(c);
        std::size_t start = 0;
        while (start < heard.size() && heard[start] == 0.0f) ++start;
        ASSERT_LT(start, heard.size()) << "nothing heard";
        --start;  // the envelope's first frame is silent
        for (std::size_t k = 0; start + k < heard.size(); ++k) {
            const double t = static_cast<double>(k) / rate;
            const double expected = t < length ? processed[static_cast<std::size_t>(kPitch) * k] * envelope(t) : 0;
            ASSERT_NEAR(heard[start + k], expected, 1e-5) << "frame " << k << " of the voice";
        }
    }
    state.effects = Effects{};
}

// Slices follow the tempo (96 to 120 BPM) and the first start comes before
// any stretch is ready: the voice is heard at once, already 0.8 times as long
// as the slice.
TEST_F(VoiceOnJack, AStretchedSliceStartedBeforeItsStretchIsReadySoundsStretched) {
    loadSample(1.5, [this](std::size_t i) { return 0.5 * std::sin(2 * std::numbers::pi * 440 * i / rate); });
    state.slices = {sliceOver(0.25, 1.25, SliceMode::Shot, 0.8)};
    state.stretchToTempo = true;
    state.sourceBpm = 96;
    setTempo(state, 120);
    TAKE_WHOLE_OR_SKIP([&] {
        invalidateSliceStretches();
        invalidateSliceEffectsCache();
        return output.record([&] {
            playSlice(0);
            captureFrames(output.frames(1.3));
        });
    });
    state.stretchToTempo = false;

    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const std::vector<float>& heard = output.capture->channel(c);
        auto loud = [](float v) { return std::abs(v) > 1e-3f; };
        const auto first = std::find_if(heard.begin(), heard.end(), loud);
        ASSERT_NE(first, heard.end()) << "nothing heard";
        const auto last = std::find_if(heard.rbegin(), heard.rend(), loud).base();
        // The fade-out ends the voice at its length; its last 50 ms are quiet
        // only near their end.
        EXPECT_NEAR(static_cast<double>(last - first) / rate, 0.8, 0.01);
    }
}

}  // namespace
}  // namespace norv::test
