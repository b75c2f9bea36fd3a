// A slice played offline through the engine after the rack was set by hand
// sounds exactly like the effect chain run over its raw frames with the
// settings the rack is meant to write.
#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/nodes/audio_destination_node.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/slice_effects.h"
#include "rack_fixture.h"
#include "support/slice_through_effects.h"

using namespace norv;
using norv::test::RackTest;

namespace {

// A double, so that kFirst / kRate gives 0.1 second; with integers the division would give 0.
constexpr double kRate = 8000;
constexpr std::size_t kFrames = 4000;
constexpr std::int64_t kFirst = 800, kEnd = 3200;  // the slice: 0.1 s to 0.4 s

std::shared_ptr<engine::AudioBuffer> makeSample() {
    auto buffer = engine::AudioBuffer::create(2, kFrames, kRate);
    for (std::size_t i = 0; i < kFrames; ++i) {
        // The two sines together stay within 0.5 + 0.3 = 0.8, below full scale.
        buffer->getChannelData(0)[i] = static_cast<float>(0.5 * std::sin(0.021 * i) + 0.3 * std::sin(0.37 * i));
        buffer->getChannelData(1)[i] = 0.9f;  // never heard: slices use the first channel
    }
    return buffer;
}

// The context has one channel, the slice's own length and kRate, so the result can be compared
// with the slice frame by frame.
std::vector<float> renderOffline(std::shared_ptr<engine::AudioBuffer> slice) {
    engine::OfflineAudioContext context(1, slice->length(), kRate);
    auto source = context.createBufferSource();
    source->setBuffer(slice);
    source->connect(context.destination());
    source->start(0);
    auto rendered = context.startRendering();
    const float* data = rendered->getChannelData(0);
    return {data, data + rendered->length()};
}

// Works in double like the chain and narrows to float only at the end. The slice is 3200 - 800 =
// 2400 frames.
std::vector<float> chainOverRawFrames(const engine::AudioBuffer& sample, const Effects& fx) {
    const float* raw = sample.getChannelData(0);
    std::vector<double> frames(raw + kFirst, raw + kEnd);
    runEffectChain(frames, fx, kRate);
    return {frames.begin(), frames.end()};
}

class RackRenderTest : public RackTest {
protected:
    void SetUp() override {
        RackTest::SetUp();
        // Slices already processed are kept in a cache outside the fixture, so it is emptied
        // before and after each test.
        invalidateSliceEffectsCache();
        state.audioBuffer = makeSample();
        auto slice = std::make_shared<Slice>();
        slice->start = kFirst / kRate;
        slice->end = kEnd / kRate;
        state.slices.push_back(slice);
    }
    void TearDown() override {
        invalidateSliceEffectsCache();
        RackTest::TearDown();
    }
};

}  // namespace

TEST_F(RackRenderTest, SettingsMadeOnTheRackReachTheRenderedSlice) {
    dragKnob(KnobId::CompRatio, 64);  // 1 + 64 * 7 / 150 = 3.99 -> 4
    dragKnob(KnobId::CompMix, 90);    // 60
    dragKnob(KnobId::OverDrive, 45);  // 30
    dragKnob(KnobId::OverMix, 60);    // 40
    // Depth starts at its top, 16, where a drag upward can do nothing. The double click takes it
    // to 2, and 43 pixels then add 43 * 14 / 150 = 4.01.
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, centreOf(knob(KnobId::DecimBits)));  // 2
    dragKnob(KnobId::DecimBits, 43);  // 2 + 4.01 -> 6
    dragKnob(KnobId::DecimMix, 30);   // 20
    dragKnob(KnobId::ReverbMix, 75);  // 50, stored 25
    control<QComboBox>("reverbMode")->setCurrentIndex(1);
    click(control("compToggle"));  // the compressor off again

    Effects expected;
    // Switching the compressor off keeps its ratio and mix.
    expected.compressor = {4, 60, false};
    expected.overdrive = {30, 40, true};
    expected.decimator = {6, 20, true};
    expected.reverb = {ReverbMode::Long, 25, true};
    ASSERT_EQ(state.effects, expected);

    auto slice = norv::test::recordSliceThroughEffects(0);
    ASSERT_NE(slice, nullptr);
    const auto heard = renderOffline(slice);
    const auto direct = chainOverRawFrames(*state.audioBuffer, expected);
    ASSERT_EQ(heard.size(), direct.size());
    // Exact equality, with no tolerance: playback must add no gain, fade or rounding of its own.
    EXPECT_EQ(heard, direct);
    EXPECT_NE(direct, chainOverRawFrames(*state.audioBuffer, Effects{})) << "the settings must change the sound";

    // With the bypass on, the raw frames play.
    click(control("bypassFootswitch"));
    // The test empties no cache between the two recordings, so the second must take note of the
    // bypass without help. The knob settings are still in the state.
    EXPECT_EQ(renderOffline(norv::test::recordSliceThroughEffects(0)), chainOverRawFrames(*state.audioBuffer, Effects{}));
}
