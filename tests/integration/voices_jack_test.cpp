// A slice voice on the real output: the level that reaches the sound server
// and the fade-out of a stopped voice.
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <numbers>
#include <unistd.h>

#include "app/state.h"
#include "audio/engine/audio_context.h"
#include "audio/master_volume.h"
#include "audio/output_stage.h"
#include "audio/voices.h"
#include "effects/slice_effects.h"
#include "support/jack_capture.h"
#include "support/test_env.h"

namespace norv::test {
namespace {

constexpr float kSampleValue = 0.5f;

class VoiceOnJack : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        engine::AudioContextOptions options;
        options.backend = engine::AudioContextOptions::Backend::Jack;
        options.clientName = "norv-voices-" + std::to_string(getpid());
        context = std::make_shared<engine::AudioContext>(options);
        ASSERT_NE(context->deviceDescription().find("JACK"), std::string::npos) << context->deviceDescription();
        rate = context->sampleRate();
        capture = std::make_unique<JackCapture>("norv-voices-rec-" + std::to_string(getpid()), 2,
                                                static_cast<std::size_t>(rate * 4));
        ASSERT_TRUE(capture->ok()) << capture->error();
        ASSERT_EQ(capture->connectFrom(options.clientName), 2);
        installOutputContext(context);
        context->resume();

        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(rate * 2), rate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = kSampleValue;
        state.audioBuffer = sample;
        auto slice = std::make_shared<Slice>();
        slice->start = 0.25;
        slice->end = 1.25;
        slice->volume = 0.8;
        slice->mode = "loop";
        state.slices = {slice};
        setMasterVolume(0.5);
    }
    void TearDown() override {
        state.playingSources.clear();
        state.slices.clear();
        state.audioBuffer.reset();
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
    }

    // Keeps the user-interface thread (engine events, timers) running until
    // `frames` frames have been captured.
    void captureFrames(std::size_t frames) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return capture->recordedFrames() >= frames; }, 10000));
    }

    std::shared_ptr<engine::AudioContext> context;
    std::unique_ptr<JackCapture> capture;
    double rate = 0;
};

TEST_F(VoiceOnJack, CentredSliceIsHeardAtItsLevelAndStopsWithItsFadeOut) {
    capture->start();
    playSlice(0);
    captureFrames(static_cast<std::size_t>(rate * 0.5));
    stopSlice(0);
    captureFrames(static_cast<std::size_t>(rate * 1.0));
    capture->stop();

    const double level = kSampleValue * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    const auto fadeFrames = static_cast<std::size_t>(0.05 * rate);  // the default 50 ms
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const std::vector<float> samples = capture->channel(c);
        std::size_t first = 0;
        while (first < samples.size() && samples[first] == 0.0f) ++first;
        ASSERT_LT(first, samples.size()) << "nothing heard";
        // After the 1 ms rise, the level holds until the stop.
        std::size_t fall = first + static_cast<std::size_t>(0.001 * rate) + 1;
        ASSERT_NEAR(samples[fall], level, 1e-6);
        while (fall < samples.size() && std::abs(samples[fall] - level) < 1e-6) ++fall;
        ASSERT_LT(fall + fadeFrames + 1, samples.size()) << "never stopped";
        EXPECT_GT(fall - first, static_cast<std::size_t>(0.4 * rate));
        // Then a straight line down to 0 over the fade-out, and silence.
        const double start = samples[fall - 1];
        for (std::size_t k = 0; k < fadeFrames; ++k)
            ASSERT_NEAR(samples[fall + k], start * (1.0 - static_cast<double>(k + 1) / fadeFrames), 1e-5) << k;
        for (std::size_t n = fall + fadeFrames; n < samples.size(); ++n) ASSERT_EQ(samples[n], 0.0f) << n;
    }
}

}  // namespace
}  // namespace norv::test
