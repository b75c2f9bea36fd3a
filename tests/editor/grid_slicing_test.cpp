/*
 * Checks cutting a sample into equal parts or by note length at the scene's tempo, and guessing a
 * tempo from a duration. The grid call takes its sample, tempo and editing slice from the global
 * `state` and puts the new slices there, so the fixture tests fill `state` first and read it back
 * after the call. The edge, note length and tempo functions are called with plain numbers and need
 * no sample.
 */
#include "editor/grid_slicing.h"

#include <gtest/gtest.h>

#include "editor/editor_actions.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;

namespace {

class SliceByGrid : public testing::Test {
protected:
    // A 4.000 s sample at 48 kHz.
    void SetUp() override {
        state = State{};
        state.audioBuffer = engine::AudioBuffer::create(1, 192000, 48000);
    }
    void TearDown() override { state = State{}; }
};

}  // namespace

TEST_F(SliceByGrid, SixteenthsAt120BpmGive32SlicesOfAnEighthOfASecond) {
    currentSceneOf(state).bpm = 120;
    // A sixteenth at 120 BPM lasts 60 / 120 / 4 = 0.125 s, so 4 s give 32 slices. Multiples of
    // 0.125 are exact in binary, which is why the edges can be compared with EXPECT_EQ.
    sliceByGrid(GridDivision::Sixteenth, 16, false);
    ASSERT_EQ(state.slices.size(), 32u);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(state.slices[k]->start, k * 0.125);
        EXPECT_EQ(state.slices[k]->end, (k + 1) * 0.125);
        const Slice made{.start = k * 0.125, .end = (k + 1) * 0.125};  // the creation values
        EXPECT_EQ(*state.slices[k], made);
    }
}

TEST_F(SliceByGrid, ACountGivesEqualSlicesCoveringTheSample) {
    for (int count : {2, 7, 16, 64}) {
        SCOPED_TRACE(count);
        sliceByGrid(GridDivision::Count, count, true);
        ASSERT_EQ(state.slices.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(state.slices.front()->start, 0);
        EXPECT_EQ(state.slices.back()->end, 4.0);
        for (int k = 0; k < count; ++k) {
            EXPECT_NEAR(state.slices[k]->end - state.slices[k]->start, 4.0 / count, 1e-12);
            // Neighbours must share the very same edge value, so rounding in 4.0 / 7 leaves
            // neither gap nor overlap.
            if (k > 0) {
                EXPECT_EQ(state.slices[k]->start, state.slices[k - 1]->end);
            }
        }
    }
    sliceByGrid(GridDivision::Count, 100, false);  // held to 64
    EXPECT_EQ(state.slices.size(), 64u);
}

TEST_F(SliceByGrid, ANoteGridStartsAtTheEditingSliceWhenAskedAndEndsWithTheRest) {
    currentSceneOf(state).bpm = 120;
    state.slices = {makeSlice(1.3, 1.5)};
    state.selectedSliceForEditing = state.slices[0];
    sliceByGrid(GridDivision::Quarter, 16, true);  // quarters of 0.5 s from 1.3 s
    // Starts fall at 1.3, 1.8, 2.3, 2.8, 3.3 and 3.8 s; the sixth slice is cut to the 0.2 s left.
    ASSERT_EQ(state.slices.size(), 6u);
    EXPECT_EQ(state.slices[0]->start, 1.3);
    EXPECT_NEAR(state.slices[4]->start, 3.3, 1e-12);
    EXPECT_NEAR(state.slices[5]->start, 3.8, 1e-12);
    EXPECT_EQ(state.slices[5]->end, 4.0);

    // The editing slice left the list: the grid starts at the sample's start.
    sliceByGrid(GridDivision::Eighth, 16, true);
    EXPECT_EQ(state.slices.size(), 16u);
    EXPECT_EQ(state.slices[0]->start, 0);
}

TEST_F(SliceByGrid, WithoutASampleNothingHappens) {
    state.audioBuffer.reset();
    state.slices = {makeSlice(0, 1)};
    sliceByGrid(GridDivision::Count, 4, false);
    EXPECT_EQ(state.slices.size(), 1u);
}

TEST(NoteGrid, ALastPartShorterThanTenMillisecondsIsNoSlice) {
    // The rest after 1.0 s is 5 ms here and is dropped; the 20 ms rest in the next case gets a
    // slice.
    EXPECT_EQ(noteGridEdges(1.005, 0, 0.25), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));
    EXPECT_EQ(noteGridEdges(1.02, 0, 0.25), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0, 1.02}));
    EXPECT_TRUE(noteGridEdges(1, 1, 0.25).empty());
}

TEST(NoteGrid, NoteLengthsFollowTheTempo) {
    EXPECT_DOUBLE_EQ(gridNoteSeconds(GridDivision::Quarter, 120), 0.5);
    EXPECT_DOUBLE_EQ(gridNoteSeconds(GridDivision::Eighth, 120), 0.25);
    EXPECT_DOUBLE_EQ(gridNoteSeconds(GridDivision::Sixteenth, 90), 60.0 / 90 / 4);
    EXPECT_DOUBLE_EQ(gridNoteSeconds(GridDivision::ThirtySecond, 120), 0.0625);
}

TEST(GuessTempo, WholeBarsFoldedInto70To180) {
    const struct {
        double seconds;
        double bpm;
    } table[] = {
        {3.692, 130.0},       // two bars at 130
        {2.0, 120.0},         // one bar
        {7.2, 100.0},         // three bars at 100, the fewest bars that reach 70
        {10.0 + 2.0 / 3, 90.0},  // four bars at 90
        {1.0, 120.0},         // shorter than a bar at 180: half a bar at 120
        {0.25, 120.0},        // an eighth of a bar
        {60.0, 72.0},         // eighteen bars
    };
    // A bar is four beats, so n bars in s seconds make 240 * n / s BPM: 7.2 s gives 33.3, 66.7,
    // then 100 with three bars. One bar in 1.0 s gives 240, halved to 120. 3.692 s gives 130.01,
    // which must come back rounded to match 130.0 exactly.
    for (const auto& row : table) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(guessTempo(row.seconds), row.bpm);
    }
    EXPECT_FALSE(guessTempo(0));
    EXPECT_EQ(tempoReadout(130), "130.0 BPM");
}
