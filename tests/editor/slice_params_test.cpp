/*
 * Tests the functions beneath the slice list on local State values, without widgets: edits of a
 * slice's parameters, the read-out texts, the look of an entry, the two selections and deletion.
 * stateWithSample takes the sample length in seconds and the start and end of the slices; a test
 * then calls a function with a slice index and reads the record back. An index without a slice has
 * to leave the state as it was. The highlight is kept as an index and the editing slice as a
 * shared record, which is why deletion treats them differently.
 */
#include "editor/slice_params.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;
using norv::test::stateWithSample;

// n semitones are stored as the factor 2^(n/12), so 12 gives 2 and -24 gives 0.25. Reading back
// takes 12 * log2(factor) and rounds it, which returns the 7 that was set although its factor is
// not exact.
TEST(SliceParams, PitchStoresPowersOfTwoAndShowsRoundedSemitones) {
    State s = stateWithSample(4, {{0, 1}});
    updateSlicePitchTones(s, 0, 12);
    EXPECT_EQ(s.slices[0]->pitch, 2.0);
    updateSlicePitchTones(s, 0, -24);
    EXPECT_EQ(s.slices[0]->pitch, 0.25);
    updateSlicePitchTones(s, 0, 7);
    EXPECT_EQ(pitchSemitones(s.slices[0]->pitch), 7);

    EXPECT_EQ(pitchSemitones(1.5), 7);  // 7.02 semitones
    EXPECT_EQ(pitchSemitones(1), 0);
    // Zero and negative factors have no logarithm; they read as 0 semitones instead of an infinity
    // or NaN turned into an integer.
    EXPECT_EQ(pitchSemitones(0), 0);    // not a factor a project should hold
    EXPECT_EQ(pitchSemitones(-2), 0);
}

// Start and End keep the slice 0.01 s long, as an edge drag does.
TEST(SliceParams, StartAndEndKeepTheMinimumLength) {
    // The edge that is not edited must stay put. Start 2.5 is held at 1 - 0.01 = 0.99 and end 0.2
    // at 0.5 + 0.01 = 0.51, while 0.98 and 0.52 leave 0.02 s and are stored as given.
    const struct {
        const char* what;
        SliceParam edge;
        double value;
        double start, end;
    } cases[] = {
        {"start past the end", SliceParam::Start, 2.5, 0.99, 1},
        {"start onto the end", SliceParam::Start, 1, 0.99, 1},
        {"start just inside", SliceParam::Start, 0.98, 0.98, 1},
        {"end before the start", SliceParam::End, 0.2, 0.5, 0.51},
        {"end onto the start", SliceParam::End, 0.5, 0.5, 0.51},
        {"end just inside", SliceParam::End, 0.52, 0.5, 0.52},
    };
    for (const auto& c : cases) {
        // A new state for each case, so that one edit does not become the starting point of the
        // next.
        State s = stateWithSample(4, {{0.5, 1}});
        updateSliceParam(s, 0, c.edge, c.value);
        EXPECT_DOUBLE_EQ(s.slices[0]->start, c.start) << c.what;
        EXPECT_DOUBLE_EQ(s.slices[0]->end, c.end) << c.what;
    }
}

// At the sample's end the end stops there and the start gives way, so that
// no edge ever lies past the sample (a project holding one used to be refused).
TEST(SliceParams, AnEndAtTheSampleEndTakesTheMinimumLengthFromTheStart) {
    // The slice is 0.001 s long, already below the minimum. The end would have to be at least
    // 3.998 + 0.01 = 4.008, past the 4 s sample, so it stops at 4 and the start moves back to
    // 3.99.
    State s = stateWithSample(4, {{3.998, 3.999}});
    updateSliceParam(s, 0, SliceParam::End, 3.999);
    EXPECT_DOUBLE_EQ(s.slices[0]->end, 4);
    EXPECT_DOUBLE_EQ(s.slices[0]->start, 3.99);
    updateSliceParam(s, 0, SliceParam::Start, 5);
    EXPECT_DOUBLE_EQ(s.slices[0]->start, 3.99);
    EXPECT_DOUBLE_EQ(s.slices[0]->end, 4);
}

// A member a project left out stays out until an edit gives it a value.
TEST(SliceParams, AnEditGivesAMemberTheDocumentLeftOutAValue) {
    // Marks six members as absent, then edits them in two groups: an edit may clear the mark of
    // its own member and must leave the others, since a member nobody edited still has no value of
    // its own.
    State s = stateWithSample(4, {{0, 1}});
    for (SliceMember m : {SliceMember::Pitch, SliceMember::Volume, SliceMember::Pan, SliceMember::Mode,
                          SliceMember::FadeIn, SliceMember::FadeOut})
        s.slices[0]->markAbsent(m);
    updateSliceParam(s, 0, SliceParam::Volume, 0.5);
    updateSliceParam(s, 0, SliceParam::FadeOut, 20);
    updateSlicePitchTones(s, 0, 3);
    // Stays bound to the record while more edits follow, so the last check also relies on edits
    // changing the record in place.
    const Slice& slice = *s.slices[0];
    EXPECT_FALSE(slice.lacks(SliceMember::Volume));
    EXPECT_FALSE(slice.lacks(SliceMember::FadeOut));
    EXPECT_FALSE(slice.lacks(SliceMember::Pitch));
    EXPECT_TRUE(slice.lacks(SliceMember::Pan));
    EXPECT_TRUE(slice.lacks(SliceMember::Mode));
    EXPECT_TRUE(slice.lacks(SliceMember::FadeIn));
    updateSliceMode(s, 0, SliceMode::Loop);
    updateSliceParam(s, 0, SliceParam::Pan, 0.1);
    updateSliceParam(s, 0, SliceParam::FadeIn, 4);
    EXPECT_EQ(slice.absentMembers, 0);
}

// The exact comparisons are meant: apart from the fades, which become whole milliseconds (12.4 is
// stored as 12), the value must arrive without rounding. A fade of 0 is stored as 0 and not as its
// default.
TEST(SliceParams, FadesAreStoredWholeAndOtherParametersAsGiven) {
    State s = stateWithSample(4, {{0, 1}});
    updateSliceParam(s, 0, SliceParam::FadeIn, 12.4);
    updateSliceParam(s, 0, SliceParam::FadeOut, 0);
    updateSliceParam(s, 0, SliceParam::Volume, 0.35);
    updateSliceParam(s, 0, SliceParam::Pan, -0.3);
    updateSliceParam(s, 0, SliceParam::Start, 0.25);
    updateSliceParam(s, 0, SliceParam::End, 0.75);
    updateSliceMode(s, 0, SliceMode::Loop);
    const Slice& slice = *s.slices[0];
    EXPECT_EQ(slice.fadeIn, 12);
    EXPECT_EQ(slice.fadeOut, 0);
    EXPECT_EQ(slice.volume, 0.35);
    EXPECT_EQ(slice.pan, -0.3);
    EXPECT_EQ(slice.start, 0.25);
    EXPECT_EQ(slice.end, 0.75);
    EXPECT_EQ(slice.mode, SliceMode::Loop);

    updateSliceParam(s, 5, SliceParam::Volume, 0);  // no slice there: nothing
    updateSlicePitchTones(s, -1, 3);
    EXPECT_EQ(s.slices.size(), 1u);
}

TEST(SliceParams, ReadOuts) {
    EXPECT_EQ(pitchReadout(-12), "-12t");
    EXPECT_EQ(volumeReadout(0.85), "85%");
    // In binary 0.05 * 3 comes out slightly above 0.15, so the percentage has to be rounded.
    EXPECT_EQ(volumeReadout(0.05 * 3), "15%");
    EXPECT_EQ(panReadout(-0.3), "-30");
    // -0.4 rounds to negative zero, which must not be printed with its sign.
    EXPECT_EQ(panReadout(-0.004), "0");
    EXPECT_EQ(panReadout(1), "100");
    EXPECT_EQ(millisecondsReadout(1.25), "1250ms");
    // 0.0625 is exact in binary, so these are true halves: 62.5 goes up to 63 and -62.5 up to -62,
    // where std::round would give -63.
    EXPECT_EQ(millisecondsReadout(0.0625), "63ms");  // halves round up
    EXPECT_EQ(millisecondsReadout(-0.0625), "-62ms");
    EXPECT_EQ(fadeReadout(50), "50ms");
}

// Gives single slices one special property each, so that a look can be compared with that of an
// ordinary slice such as 0.
TEST(SliceParams, EntryLookReadsBadgesFadesAndSelections) {
    State s = stateWithSample(30);
    for (int i = 0; i < 21; ++i) s.slices.push_back(makeSlice(i, i + 0.5));
    s.slices[2]->fadeIn = 0;
    s.slices[2]->fadeOut = 0;
    s.slices[3]->expanded = std::nullopt;  // restored from a project
    s.slices[4]->expanded = true;
    s.selectedSlice = 5;
    s.selectedSliceForEditing = s.slices[6];

    const std::pair<int, const char*> badges[] = {{0, "A (C4)"}, {1, "W (C#4)"}, {13, "O (C#5)"},
                                                  {16, "Ç (E5)"}, {18, "ª (F#5)"}, {19, "? (G5)"},
                                                  {20, "? (G#5)"}};
    for (const auto& [i, badge] : badges) EXPECT_EQ(sliceEntryLook(s, i).badge, badge) << i;

    // Slice 7 has the colour of slice 0 again.
    EXPECT_EQ(sliceEntryLook(s, 7).color, sliceEntryLook(s, 0).color);
    // The look carries the default fades of 1 and 50 ms for the zeros in the record.
    EXPECT_EQ(sliceEntryLook(s, 2).fadeIn, 1);
    EXPECT_EQ(sliceEntryLook(s, 2).fadeOut, 50);
    EXPECT_FALSE(sliceEntryLook(s, 0).expanded);
    EXPECT_TRUE(sliceEntryLook(s, 3).expanded);
    EXPECT_TRUE(sliceEntryLook(s, 4).expanded);
    EXPECT_TRUE(sliceEntryLook(s, 5).highlighted);
    EXPECT_FALSE(sliceEntryLook(s, 5).editing);
    EXPECT_TRUE(sliceEntryLook(s, 6).editing);
    // This is the length of the sample, 30 s, and not that of the slice, which lasts 0.5 s.
    EXPECT_DOUBLE_EQ(sliceEntryLook(s, 0).duration, 30);
}

// The fold goes from nullopt to true to false on slice 1, and from false to true on slice 0.
TEST(SliceParams, HeaderClickChoosesTheEditingSliceAndFlipsTheFold) {
    State s = stateWithSample(4, {{0, 1}, {1, 2}});
    s.slices[1]->expanded = std::nullopt;
    s.selectedSlice = 0;

    EXPECT_EQ(chooseEditingSliceAt(s, 1), s.slices[1]);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[1]);
    EXPECT_EQ(s.slices[1]->expanded, true);  // a restored slice stays unfolded at the first click
    chooseEditingSliceAt(s, 1);
    EXPECT_EQ(s.slices[1]->expanded, false);

    chooseEditingSliceAt(s, 0);
    EXPECT_EQ(s.slices[0]->expanded, true);
    EXPECT_EQ(s.selectedSlice, 0);  // the highlight is not touched

    // Without a slice at the index the result is null and the former editing slice stays chosen.
    EXPECT_EQ(chooseEditingSliceAt(s, 2), nullptr);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[0]);
}

// Covers the three cases: nothing highlighted, another slice highlighted, and the same slice,
// which clears the highlight.
TEST(SliceParams, EntryClickTogglesTheHighlight) {
    State s = stateWithSample(4, {{0, 1}, {1, 2}});
    toggleHighlightAt(s, 1);
    EXPECT_EQ(s.selectedSlice, 1);
    toggleHighlightAt(s, 0);
    EXPECT_EQ(s.selectedSlice, 0);
    toggleHighlightAt(s, 0);
    EXPECT_FALSE(s.selectedSlice);
}

TEST(SliceParams, DeleteTakesTheSlicesDataAndMovesTheLaterSlicesData) {
    State s = stateWithSample(4, {{0, 1}, {1, 2}, {2, 3}});
    const SliceRef former1 = s.slices[1];
    const SliceRef former2 = s.slices[2];
    (*currentPattern(s))[0][0] = StepState::Trigger;
    (*currentPattern(s))[1][1] = StepState::Trigger;
    (*currentPattern(s))[2][2] = StepState::Flame;
    (*currentMute(s))[2] = true;
    // The tempos differ so that the surviving slots can be told apart after their indexes have
    // been renumbered.
    s.multiTempoSlices = {MultiTempoSlot{.sliceIdx = 0, .bpm = 60}, MultiTempoSlot{.sliceIdx = 1, .bpm = 90},
                          MultiTempoSlot{.sliceIdx = 2, .bpm = 150}};
    s.selectedSlice = 2;
    s.selectedSliceForEditing = s.slices[0];
    const SliceRef editing = s.selectedSliceForEditing;

    removeSliceAt(s, 0);

    ASSERT_EQ(s.slices.size(), 2u);
    EXPECT_EQ(s.slices[0], former1);
    EXPECT_EQ(s.slices[1], former2);
    // The highlight is cleared even though the slice it pointed to survives, as index 2 no longer
    // exists.
    EXPECT_FALSE(s.selectedSlice);
    // Rows, flags and slots move up with their slices; those of slice 0 go.
    EXPECT_EQ(stepAt(*currentPattern(s), 0, 1), StepState::Trigger);
    EXPECT_EQ(stepAt(*currentPattern(s), 1, 2), StepState::Flame);
    EXPECT_EQ(stepAt(*currentPattern(s), 0, 0), StepState::Empty);
    EXPECT_TRUE(flagAt(*currentMute(s), 1));
    // The flag must move and not be copied: its old place at index 2 has to be empty.
    EXPECT_FALSE(flagAt(*currentMute(s), 2));
    ASSERT_EQ(s.multiTempoSlices.size(), 2u);
    EXPECT_EQ(s.multiTempoSlices[0].sliceIdx, 0);
    EXPECT_EQ(s.multiTempoSlices[0].bpm, 90);
    EXPECT_EQ(s.multiTempoSlices[1].bpm, 150);
    // The former slice 1 now answers key A and note C4.
    EXPECT_EQ(sliceEntryLook(s, 0).badge, "A (C4)");
    // The editing slice refers to the removed record and matches no entry.
    EXPECT_EQ(s.selectedSliceForEditing, editing);
    // The reference keeps the removed record alive, so it can still be compared, but it has no
    // position in the list.
    EXPECT_FALSE(slicePosition(s, s.selectedSliceForEditing));

    removeSliceAt(s, 2);  // no slice there: nothing
    EXPECT_EQ(s.slices.size(), 2u);
}
