// A slice keeps its rows, flags and multi-tempo slot when another slice is
// made or removed, through the operations the editor's controls call.
#include <gtest/gtest.h>

#include "editor/editor_actions.h"
#include "editor/double_tap.h"
#include "editor_fixture.h"
#include "sequencer/scenes/scenes.h"

using namespace norv;
using norv::test::makeSlice;

namespace {

// Three slices at 1, 3 and 5 s of a 10 s sample; each slice's data marks it:
// step p of the current scene (0) and step p + 4 of stored scene 2, mute on
// the first, solo on the last, and a multi-tempo tempo of 100 + p.
class SliceDataFollows : public testing::Test {
protected:
    void SetUp() override {
        state = State{};
        state.audioBuffer = engine::AudioBuffer::create(1, 10000, 1000);
        for (double start : {1.0, 3.0, 5.0}) state.slices.push_back(makeSlice(start, start + 1));
        slices = state.slices;
        makeSceneCurrent(state, 0);
        for (int p = 0; p < 3; ++p) {
            (*currentPattern(state))[p][p] = StepState::Trigger;
            (*state.scenes[2].pattern)[p][p + 4] = StepState::Flame;
            MultiTempoSlot slot;
            slot.sliceIdx = p;
            slot.bpm = 100 + p;
            state.multiTempoSlices.push_back(slot);
        }
        (*currentMute(state))[0] = true;
        (*currentSolo(state))[2] = true;
        (*state.scenes[2].mute)[2] = true;
    }
    void TearDown() override { state = State{}; }

    // The data of the slice that was at `original` is now at `position`.
    void expectDataOf(int original, int position) {
        SCOPED_TRACE("slice " + std::to_string(original) + " at " + std::to_string(position));
        ASSERT_EQ(state.slices.at(position), slices[original]);
        EXPECT_EQ(stepAt(*currentPattern(state), position, original), StepState::Trigger);
        EXPECT_EQ(stepAt(*state.scenes[0].pattern, position, original), StepState::Trigger);
        EXPECT_EQ(stepAt(*state.scenes[2].pattern, position, original + 4), StepState::Flame);
        EXPECT_EQ(flagAt(*currentMute(state), position), original == 0);
        EXPECT_EQ(flagAt(*currentSolo(state), position), original == 2);
        EXPECT_EQ(flagAt(*state.scenes[2].mute, position), original == 2);
        const MultiTempoSlot* slot = multiTempoSlotAt(position);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->bpm, 100 + original);
    }

    void expectNoDataAt(int position) {
        SCOPED_TRACE("new slice at " + std::to_string(position));
        EXPECT_FALSE(currentPattern(state)->contains(position));
        EXPECT_FALSE(state.scenes[2].pattern->contains(position));
        EXPECT_FALSE(flagAt(*currentMute(state), position));
        EXPECT_FALSE(flagAt(*currentSolo(state), position));
        EXPECT_FALSE(multiTempoSlotAt(position));
    }

    static const MultiTempoSlot* multiTempoSlotAt(int position) {
        for (const MultiTempoSlot& slot : state.multiTempoSlices)
            if (slot.sliceIdx == position) return &slot;
        return nullptr;
    }

    std::vector<SliceRef> slices;
};

}  // namespace

TEST_F(SliceDataFollows, ASliceMadeInTheMiddleMovesTheLaterSlicesData) {
    DoubleTapDetector taps;
    // Two taps at 2 s on a 1000-pixel surface over 10 s.
    pressWaveform(taps, 200, 100, 1000, 10000, true);
    ASSERT_EQ(pressWaveform(taps, 200, 100, 1000, 10100, true), WaveformPress::SliceMade);
    ASSERT_EQ(state.slices.size(), 4u);
    expectDataOf(0, 0);
    expectNoDataAt(1);
    expectDataOf(1, 2);
    expectDataOf(2, 3);
    EXPECT_EQ(state.multiTempoSlices.size(), 3u);
}

TEST_F(SliceDataFollows, ADeletedSliceTakesItsDataAndTheLaterOnesMoveUp) {
    state.scenes[2].stepCount = 24;
    removeSlice(1);
    ASSERT_EQ(state.slices.size(), 2u);
    expectDataOf(0, 0);
    expectDataOf(2, 1);
    EXPECT_FALSE(currentPattern(state)->contains(2));
    EXPECT_FALSE(state.scenes[2].pattern->contains(2));
    ASSERT_EQ(state.multiTempoSlices.size(), 2u);
    EXPECT_EQ(state.scenes[2].stepCount, 24);
}

TEST_F(SliceDataFollows, TheCurrentScenesMapsMoveOnce) {
    ASSERT_EQ(currentPattern(state), state.scenes[0].pattern);
    removeSlice(0);
    expectDataOf(1, 0);
    expectDataOf(2, 1);
}

TEST_F(SliceDataFollows, RowsPastTheListKeepTheirDistanceFromItsEnd) {
    (*currentPattern(state))[4][9] = StepState::Trigger;  // waits for a fifth slice
    removeSlice(0);
    EXPECT_EQ(stepAt(*currentPattern(state), 3, 9), StepState::Trigger);
    EXPECT_FALSE(currentPattern(state)->contains(4));
}

TEST_F(SliceDataFollows, ReplacingTheWholeListLeavesTheDataWithThePositions) {
    clearAllSlices();
    EXPECT_EQ(stepAt(*currentPattern(state), 2, 2), StepState::Trigger);
    EXPECT_TRUE(flagAt(*currentMute(state), 0));
    EXPECT_EQ(state.multiTempoSlices.size(), 3u);
}
