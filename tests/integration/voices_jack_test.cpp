// A slice voice on the real output: the level that reaches the sound server
// and the fade-out of a stopped voice.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/voices.h"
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

}  // namespace
}  // namespace norv::test
