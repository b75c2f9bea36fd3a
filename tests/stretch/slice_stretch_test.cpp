// Slice voices when slices follow the tempo: a start before the stretch is
// ready plays the slice as it is, at once; once ready, every start plays it
// stretched to the tempo it is played at.
#include "stretch_fixture.h"

#include "audio/effects/voice_buffer_filler.h"
#include "playing/slice_playing.h"
#include "stretch/time_stretch.h"

#include <algorithm>

namespace norv::test {
namespace {

using StretchedVoices = StretchTest;

TEST_F(StretchedVoices, AStartBeforeTheStretchIsReadyPlaysUnstretchedAndALaterOneStretched) {
    addSlice(0, 0.5);
    stretchFrom(96, 120);
    playSlice(0);
    EXPECT_EQ(voiceFrames(0), 24000u) << "not yet stretched: the slice as it is";
    waitForStretches();
    playSlice(0);
    EXPECT_EQ(voiceFrames(0), 19200u) << "96 to 120 BPM: 0.8 times as long";
}

TEST_F(StretchedVoices, EachStartStretchesToTheTempoItIsPlayedAt) {
    addSlice(0, 0.5);
    stretchFrom(96, 120);
    playSlice(0, std::nullopt, std::nullopt, 60.0);  // a multi-tempo card at 60 BPM
    waitForStretches();
    playSlice(0, std::nullopt, std::nullopt, 60.0);
    EXPECT_EQ(voiceFrames(0), 38400u);
    playSlice(0);
    EXPECT_EQ(voiceFrames(0), 24000u) << "the sequencer's tempo is not stretched yet";
}

TEST_F(StretchedVoices, PreparedSlicesPlayStretchedFromTheFirstStart) {
    addSlice(0, 0.25);
    addSlice(0.25, 0.75);
    stretchFrom(100, 125);
    prepareStretchedSlices();
    waitForStretches();
    playSlice(0);
    playSlice(1);
    EXPECT_EQ(voiceFrames(0), 9600u);
    EXPECT_EQ(voiceFrames(1), 19200u);
}

// A click at the slice's last frame: reversed, it leads the stretched voice.
TEST_F(StretchedVoices, AReversedSliceIsStretchedLastFrameFirst) {
    auto sample = engine::AudioBuffer::create(1, 48000, kRate);
    sample->getChannelData(0)[23999] = 1;
    state.audioBuffer = sample;
    addSlice(0, 0.5)->reverse = true;
    stretchFrom(96, 120);
    playSlice(0);
    waitForStretches();
    playSlice(0);
    const auto& buffer = *state.playingSources.at(VoiceKey{0})->source->buffer();
    ASSERT_EQ(buffer.length(), 19200u);
    const float* frames = buffer.getChannelData(0);
    const auto loudest = std::max_element(frames, frames + buffer.length(),
                                          [](float a, float b) { return std::abs(a) < std::abs(b); });
    EXPECT_LT(loudest - frames, 144) << "within 3 ms of the start";
}

struct AsItIs {
    const char* what;
    bool on;
    std::optional<double> source;
    double bpm;
};

class SlicesPlayAsTheyAre : public StretchTest, public testing::WithParamInterface<AsItIs> {};

TEST_P(SlicesPlayAsTheyAre, AndNothingIsStretched) {
    addSlice(0, 0.5);
    state.stretchToTempo = GetParam().on;
    state.sourceBpm = GetParam().source;
    setTempo(state, GetParam().bpm);
    playSlice(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(stretchesUnderWay());
    EXPECT_EQ(voiceFrames(0), 24000u);
}

INSTANTIATE_TEST_SUITE_P(StretchedVoices, SlicesPlayAsTheyAre,
                         testing::Values(AsItIs{"SwitchOff", false, 96, 120},
                                         AsItIs{"NoSourceTempo", true, std::nullopt, 120},
                                         AsItIs{"FactorBeyondTwo", true, 250, 120},
                                         AsItIs{"SameTempo", true, 120, 120}),
                         [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace norv::test

namespace norv::test {
namespace {

// A start on the output before the stretch is ready: with effects that read
// their input once, first to last, it plays stretched at once (the engine's
// fast stretch, fed a block at a time while the voice plays), the very frames
// of the whole fast stretch through the same effects; with the compressor or
// the reverb, which need the whole input first, it plays the slice as it is.
TEST_F(StretchedVoices, AStartOnTheOutputBeforeTheStretchIsReadyPlaysStretchedWhenTheEffectsAllowIt) {
    struct Case {
        const char* name;
        Effects effects;
        bool stretched;
        bool reverse = false;
    };
    Effects overdriven;
    overdriven.overdrive = {50, 70, true};
    overdriven.decimator = {6, 30, true};
    Effects compressed = overdriven;
    compressed.compressor = {4, 50, true};
    Effects echoing;
    echoing.reverb = {ReverbMode::Short, 30, true};
    const Case cases[] = {{"no effects", Effects{}, true},
                          {"no effects, reversed", Effects{}, true, true},
                          {"overdrive and decimator", overdriven, true},
                          {"with the compressor", compressed, false},
                          {"with the reverb", echoing, false}};
    const SliceRef slice = addSlice(0.1, 0.9);
    stretchFrom(96, 120);
    for (const Case& c : cases) {
        slice->reverse = c.reverse;
        invalidateSliceStretches();
        invalidateSliceEffectsCache();
        state.effects = c.effects;
        auto buffer = sliceVoiceBuffer(0, currentSceneOf(state).bpm, Delivery::WhilePlaying);
        ASSERT_TRUE(buffer) << c.name;
        if (!c.stretched) {
            EXPECT_EQ(buffer->length(), 38400u) << c.name << ": the slice as it is";
            continue;
        }
        ASSERT_EQ(buffer->length(), 30720u) << c.name << ": 96 to 120 BPM, 0.8 times as long";
        waitForVoiceBuffersFilled();
        ASSERT_TRUE(buffer->filled());
        std::vector<float> frames(38400);
        std::copy_n(state.audioBuffer->getChannelData(0) + 4800, frames.size(), frames.begin());
        if (c.reverse) std::reverse(frames.begin(), frames.end());
        const auto whole = applyEffectsToFrames(timeStretch(frames, kRate, 0.8, StretchQuality::Fast), c.effects, kRate);
        EXPECT_TRUE(std::equal(buffer->getChannelData(0), buffer->getChannelData(0) + buffer->length(),
                               whole->getChannelData(0)))
            << c.name;
    }
    waitForStretches();
}

// Once the stretch is ready, a start on the output takes the stretched frames
// through the effects while it plays: the very samples of the whole buffer.
TEST_F(StretchedVoices, AReadyStretchThroughTheEffectsWhilePlayingGivesTheWholeBuffersSamples) {
    addSlice(0.1, 0.9);
    stretchFrom(96, 120);
    state.effects.compressor = {4, 50, true};
    state.effects.overdrive = {50, 70, true};
    state.effects.reverb = {ReverbMode::Long, 30, true};
    prepareStretchedSlices();
    waitForStretches();
    auto buffer = sliceVoiceBuffer(0, currentSceneOf(state).bpm, Delivery::WhilePlaying);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->length(), 30720u);
    waitForVoiceBuffersFilled();
    std::vector<float> frames(38400);
    std::copy_n(state.audioBuffer->getChannelData(0) + 4800, frames.size(), frames.begin());
    const auto whole = applyEffectsToFrames(timeStretch(frames, kRate, 0.8, StretchQuality::Fast), state.effects, kRate);
    EXPECT_TRUE(std::equal(buffer->getChannelData(0), buffer->getChannelData(0) + buffer->length(),
                           whole->getChannelData(0)));
    EXPECT_EQ(sliceVoiceBuffer(0, currentSceneOf(state).bpm, Delivery::WhilePlaying), buffer) << "kept for the next start";
}

}  // namespace
}  // namespace norv::test
