#include "editor/sample_resets.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio/waveform_cache.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;
using norv::test::stateWithSample;

namespace {

// Three slices with data keyed by their positions, including position 5,
// which is past the end of the list.
State stateWithPositionKeyedData() {
    State s = stateWithSample(10, {{1, 2}, {3, 4}, {5, 6}});
    (*currentPattern(s))[0][0] = StepState::Trigger;
    (*currentPattern(s))[2][3] = StepState::Flame;
    (*currentPattern(s))[5][1] = StepState::Trigger;
    (*currentMute(s))[1] = true;
    (*currentSolo(s))[2] = true;
    s.multiTempoSlices.resize(3);
    for (int p = 0; p < 3; ++p) s.multiTempoSlices[p].sliceIdx = p;
    s.multiTempoSlices[0].bpm = 90;
    s.multiTempoSlices[2].volume = 40;
    s.selectedSlice = 1;
    s.selectedSliceForEditing = s.slices[2];
    s.waveformCache = std::make_shared<WaveformCache>();
    s.zoom = 2.5;
    s.effects.bypass = true;
    currentSceneOf(s).bpm = 97;
    return s;
}

void expectPositionKeyedDataKept(const State& s) {
    EXPECT_EQ(stepAt(*s.scenes[0].pattern, 0, 0), StepState::Trigger);
    EXPECT_EQ(stepAt(*s.scenes[0].pattern, 2, 3), StepState::Flame);
    EXPECT_EQ(stepAt(*s.scenes[0].pattern, 5, 1), StepState::Trigger);
    EXPECT_TRUE(flagAt(*s.scenes[0].mute, 1));
    EXPECT_TRUE(flagAt(*s.scenes[0].solo, 2));
    ASSERT_EQ(s.multiTempoSlices.size(), 3u);
    EXPECT_EQ(s.multiTempoSlices[0].bpm, 90);
    EXPECT_EQ(s.multiTempoSlices[2].volume, 40);
    EXPECT_EQ(s.zoom, 2.5);
    EXPECT_TRUE(s.effects.bypass);
    EXPECT_EQ(currentSceneOf(s).bpm, 97);
    // The editing slice is kept and matches nothing now.
    ASSERT_TRUE(s.selectedSliceForEditing);
    EXPECT_FALSE(slicePosition(s, s.selectedSliceForEditing));
}

}  // namespace

TEST(SampleResets, ImportReplacesSampleAndCacheAndKeepsTheHighlight) {
    State s = stateWithPositionKeyedData();
    auto sample = engine::AudioBuffer::create(1, 48000, 48000);
    auto cache = std::make_shared<WaveformCache>();
    replaceSample(s, sample, cache);
    EXPECT_EQ(s.audioBuffer, sample);
    EXPECT_EQ(s.waveformCache, cache);
    EXPECT_TRUE(s.slices.empty());
    EXPECT_EQ(s.selectedSlice, 1);
    expectPositionKeyedDataKept(s);
}

// Deleting the sample and clearing the slices both drop the slices and the
// highlight; only the deletion drops the sample. The peak cache stays.
TEST(SampleResets, DeleteSampleAndClearDropTheSlicesAndTheHighlight) {
    const struct {
        const char* name;
        void (*reset)(State&);
        bool sampleKept;
    } cases[] = {{"delete sample", removeSample, false}, {"clear", clearSlices, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        State s = stateWithPositionKeyedData();
        const auto sample = s.audioBuffer;
        const auto cache = s.waveformCache;
        c.reset(s);
        EXPECT_EQ(s.audioBuffer, c.sampleKept ? sample : nullptr);
        EXPECT_EQ(s.waveformCache, cache);
        EXPECT_TRUE(s.slices.empty());
        EXPECT_FALSE(s.selectedSlice);
        expectPositionKeyedDataKept(s);
    }
}

TEST(SampleResets, NewSlicesTakeOverTheRowsOfTheirPositions) {
    State s = stateWithPositionKeyedData();
    const auto sample = s.audioBuffer;
    replaceSlices(s, {makeSlice(0.5, 0.8), makeSlice(2, 2.3)});
    EXPECT_EQ(s.audioBuffer, sample);
    EXPECT_EQ(s.slices.size(), 2u);
    EXPECT_EQ(s.selectedSlice, 1);
    expectPositionKeyedDataKept(s);
    // Row 0's steps now belong to the first new slice; row 2's wait for a third.
    EXPECT_EQ(stepAt(*currentPattern(s), 0, 0), StepState::Trigger);
}
