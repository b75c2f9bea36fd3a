// The whole-sample preview: every channel at the master volume, straight to
// the device output, outside the record tap, with an automatic stop that
// belongs to one preview only.
#include <gtest/gtest.h>

#include <QTest>

#include "audio/engine/nodes/gain_node.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

class PreviewTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        setMasterVolume(0.5);
        auto sample = engine::AudioBuffer::create(2, kSampleFrames, kRate);
        for (std::size_t i = 0; i < kSampleFrames; ++i) {
            sample->getChannelData(0)[i] = sampleAt(i);
            sample->getChannelData(1)[i] = -sampleAt(i);
        }
        state.audioBuffer = sample;
    }

    static std::shared_ptr<engine::AudioBuffer> shortSample(double seconds) {
        return engine::AudioBuffer::create(1, static_cast<std::size_t>(seconds * kRate), kRate);
    }
};

TEST_F(PreviewTest, PlaysEveryChannelAtTheMasterVolumeUntilStopped) {
    playFullAudio();
    ASSERT_TRUE(state.fullAudioSource);
    at(0.5, [] { stopFullAudio(); });
    const auto out = render();
    EXPECT_FALSE(state.fullAudioSource);
    expectFrames(out.left, [](std::size_t n) { return n < 2048 ? 0.5 * sampleAt(n) : 0.0; }, "left");
    expectFrames(out.right, [](std::size_t n) { return n < 2048 ? -0.5 * sampleAt(n) : 0.0; }, "right");
}

TEST_F(PreviewTest, NewPreviewReplacesTheRunningOne) {
    playFullAudio();
    at(0.25, [] { playFullAudio(); });
    const auto out = render();
    expectFrames(out.left, [](std::size_t n) {
        if (n < 1024) return 0.5 * sampleAt(n);
        return n < 1024 + kSampleFrames ? 0.5 * sampleAt(n - 1024) : 0.0;
    }, "left");
}

// Heard at the output once, and not through the record tap: here the stage's
// own paths to the output are routed through the tap, so what the tap carries
// is heard, and a preview in it would be heard twice.
TEST_F(PreviewTest, RecordTapCarriesTheVoicesButNotThePreview) {
    OutputStage& stage = outputStage();
    stage.reverbDryGainNode->disconnect(offline->destination());
    stage.reverbConvolverNode->disconnect(offline->destination());
    stage.recordTapNode->connect(offline->destination());

    addSlice(0, 1024)->mode = SliceMode::Loop;  // hard left, volume 1, fade-in 1 ms
    playSlice(0);
    playFullAudio();
    const auto out = render();

    const Envelope voice{{{0, 0}, {0.001, 0.5}}};
    expectFrames(out.left, [&](std::size_t n) {
        const double preview = n < kSampleFrames ? 0.5 * sampleAt(n) : 0.0;
        return sampleAt(n % 1024) * voice(timeOf(n)) + preview;
    }, "left");
    expectFrames(out.right, [](std::size_t n) { return n < kSampleFrames ? -0.5 * sampleAt(n) : 0.0; }, "right");
}

TEST_F(PreviewTest, StopsByItselfAfterTheSample) {
    state.audioBuffer = shortSample(0.05);
    playFullAudio();
    EXPECT_TRUE(QTest::qWaitFor([] { return !state.fullAudioSource; }, 2000));
}

TEST_F(PreviewTest, TimerOfAnEarlierPreviewDoesNotStopTheNextOne) {
    state.audioBuffer = shortSample(0.05);  // its timer fires after about 60 ms
    playFullAudio();
    state.audioBuffer = shortSample(8);
    playFullAudio();
    const auto second = state.fullAudioSource;
    QTest::qWait(300);
    EXPECT_EQ(state.fullAudioSource, second);
    stopFullAudio();
    EXPECT_FALSE(state.fullAudioSource);
}

TEST_F(PreviewTest, WithoutSampleNothingPlays) {
    state.audioBuffer.reset();
    playFullAudio();
    EXPECT_FALSE(state.fullAudioSource);
    EXPECT_NO_THROW(stopFullAudio());
}

}  // namespace
}  // namespace norv::test
