// Voices played into a target of their own: an offline context with its own
// output stage (or its bare destination) and its own registry, while the live
// target's voices and preview sound on untouched.
#include <gtest/gtest.h>

#include "playing/slice_playing.h"
#include "audio/sound_target.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

constexpr double kMaster = 0.8;

class SoundTargetTest : public VoiceTest {
protected:
    void SetUp() override {
        VoiceTest::SetUp();
        setMasterVolume(kMaster);
        addSlice(0, 1024)->mode = SliceMode::Loop;  // hard left
        state.slices[0]->volume = 0.5;
        addSlice(2048, 2560)->pan = 1;  // hard right, shot, 1/8 s
    }

    std::shared_ptr<engine::OfflineAudioContext> render2s = std::make_shared<engine::OfflineAudioContext>(2, 8192, kRate);
};

TEST_F(SoundTargetTest, SliceVoicesRenderIntoTheirOwnStageAtTheirTimesWhileTheLiveLoopPlaysOn) {
    playSlice(0);
    const auto liveLoop = state.playingSources.at(VoiceKey{0});

    const OutputStage stage = makeOutputStage(*render2s, state.effects);
    SoundTarget staged(render2s, {stage.reverbDryGainNode, stage.reverbWetGainNode});
    playSlice(staged, 0, std::nullopt, 0.25);  // the live voice of slice 0 is not stopped
    playSlice(staged, 1, 0.5, 0.5);
    render2s->suspend(1.0, [&] { stopSlice(staged, 0); });

    ASSERT_EQ(state.playingSources.size(), 1u);
    EXPECT_EQ(state.playingSources.at(VoiceKey{0}), liveLoop);
    EXPECT_EQ(staged.voices().size(), 2u);

    const auto own = render(*render2s);
    EXPECT_FALSE(staged.voices().contains(VoiceKey{0})) << "stopped";
    EXPECT_TRUE(staged.voices().contains(VoiceKey{1})) << "no timer tidies a target of its own";
    const Envelope loopShape{{{0.25, 0}, {0.251, 0.5 * kMaster}, {1.0, 0.5 * kMaster}, {1.05, 0}}};
    expectFrames(own.left, [&](std::size_t n) {
        return n < 1024 || timeOf(n) >= 1.05 ? 0.0 : sampleAt((n - 1024) % 1024) * loopShape(timeOf(n));
    }, "own loop");
    const Envelope shotShape{{{0.5, 0}, {0.501, 0.5 * kMaster}, {0.575, 0.5 * kMaster}, {0.625, 0}}};
    expectFrames(own.right, [&](std::size_t n) {
        return n < 2048 || n >= 2560 ? 0.0 : sampleAt(n) * shotShape(timeOf(n));
    }, "own shot");

    const auto live = render();
    EXPECT_EQ(state.playingSources.at(VoiceKey{0}), liveLoop);
    const Envelope liveShape{{{0, 0}, {0.001, 0.5 * kMaster}}};
    expectFrames(live.left, [&](std::size_t n) { return sampleAt(n % 1024) * liveShape(timeOf(n)); }, "live loop");
    expectFrames(live.right, [](std::size_t) { return 0.0; }, "live right");
}

// A bare destination: the sampler voice and the preview of the target, next
// to a live preview that stays recorded.
TEST_F(SoundTargetTest, SamplerVoiceAndPreviewPlayIntoABareDestination) {
    playFullAudio();
    const auto livePreview = state.fullAudioSource;
    ASSERT_TRUE(livePreview);

    SoundTarget target(render2s, {render2s->destination()});
    playSliceSampler(target, 1, 72);  // twice the rate: the slice's 512 frames in 256
    playFullAudio(target);
    EXPECT_TRUE(target.voices().contains(samplerVoiceKey(72)));
    EXPECT_TRUE(target.preview());
    EXPECT_TRUE(state.playingSources.empty());
    EXPECT_EQ(state.fullAudioSource, livePreview);

    const auto own = render(*render2s);
    // The sampler voice's 256 frames last 62.5 ms, the last 50 of them its fade-out.
    const Envelope shot{{{0, 0}, {0.001, kMaster}, {0.0125, kMaster}, {0.0625, 0}}};
    const auto preview = [](std::size_t n) { return n < kSampleFrames ? kMaster * sampleAt(n) : 0.0; };
    expectFrames(own.left, preview, "left: the preview");
    expectFrames(own.right, [&](std::size_t n) {
        return preview(n) + (n < 256 ? sampleAt(2048 + 2 * n) * shot(timeOf(n)) : 0.0);
    }, "right: the preview and the sampler voice");

    stopFullAudio(target);
    stopSliceSampler(target, 72);
    EXPECT_FALSE(target.preview());
    EXPECT_TRUE(target.voices().empty());
    EXPECT_EQ(state.fullAudioSource, livePreview);
}

}  // namespace
}  // namespace norv::test
