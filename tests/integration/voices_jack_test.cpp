// A slice voice on the real output: the level that reaches the sound server,
// the fade-out of a stopped voice, the dry level back whole with the reverb
// off or bypassed after the largest mix, and a pitched slice lasting its
// pitched length.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <numbers>

#include "audio/output_stage.h"
#include "audio/voices.h"
#include "effects/rack/effects_rack.h"
#include "integration/voices_jack_fixture.h"
#include "support/captured_sound.h"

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

    // Records what `play` sounds (it waits for the frames it needs), again
    // up to three times while the server reports late cycles: a late cycle
    // loses a period, so such a recording is not whole. False when none was.
    bool captureWhole(const std::function<void()>& play) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            output.capture->start();
            play();
            output.capture->stop();
            if (HasFatalFailure() || output.capture->xrunsWhileRecording() == 0) return true;
        }
        return false;
    }
};

TEST_F(VoiceOnJack, CentredSliceIsHeardAtItsLevelAndStopsWithItsFadeOut) {
    output.capture->start();
    playSlice(0);
    captureFrames(static_cast<std::size_t>(rate * 0.5));
    stopSlice(0);
    captureFrames(static_cast<std::size_t>(rate * 1.0));
    output.capture->stop();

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
        updateReverbMix();
        switchOff();
        const bool whole = captureWhole([&] {
            playSlice(0);
            captureFrames(output.frames(0.3));
            stopSlice(0);
            captureFrames(output.frames(0.6));
        });
        if (!whole) GTEST_SKIP() << "the server reported late cycles during every recording";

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
    const bool whole = captureWhole([&] {
        playSlice(0, std::nullopt, output.context->currentTime() + 0.1);
        captureFrames(output.frames(1.2));
    });
    if (!whole) GTEST_SKIP() << "the server reported late cycles during every recording";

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

}  // namespace
}  // namespace norv::test
