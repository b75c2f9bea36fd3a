/*
 * Drives the waveform's press, drag, wheel and scroll logic on a plain State, with no window and
 * with times passed in as milliseconds, so that each limit can be hit exactly. A press is sorted
 * into button, double tap or edge grab. A grab leaves its drag in the State, and later moves and
 * the release work from that. Slices are compared as records, not by their edges, because
 * highlight, editing slice and drag have to stay with one slice while sorting moves it. Most cases
 * use the 100 pixels per second scale, so x 380 stands for 3.8 s.
 */
#include "editor/slice_editing.h"

#include <gtest/gtest.h>

#include "editor/waveform_geometry.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;
using norv::test::stateWithSample;

namespace {

// A 10 s sample on a 1000-pixel surface: 100 pixels per second.
constexpr double kW = 1000;

// Calls on one detector need values of t0 far apart, or the first press could pair with a tap from
// the call before. That press is only required not to make a slice, since it may land on an edge
// of the editing slice: x 400 does while 3.8 to 4.0 is being edited. The second press must make
// one even there.
void doubleTap(State& s, DoubleTapDetector& taps, double x, double t0 = 10000) {
    EXPECT_NE(pressOnWaveform(s, taps, x, 100, kW, t0, true), WaveformPress::SliceMade);
    EXPECT_EQ(pressOnWaveform(s, taps, x, 100, kW, t0 + 100, true), WaveformPress::SliceMade);
}

// Kept in list order, so a comparison notices a reordering as well as a changed edge.
std::vector<std::pair<double, double>> edges(const State& s) {
    std::vector<std::pair<double, double>> out;
    for (const auto& slice : s.slices) out.emplace_back(slice->start, slice->end);
    return out;
}

}  // namespace

// The two mappings take their last arguments in opposite order: width then duration for a time,
// duration then width for an x. A surface of zero width gives time 0 instead of a division by
// zero. Peak indexes round down: 999 * 2560 / 1000 is 2557.44, so 2557. Centring 900 to 1100 in a
// 600-pixel view gives 1000 - 300 = 700, while 10 to 50 would give -270 and is held at 0.
TEST(WaveformMapping, PixelsAndTimes) {
    EXPECT_DOUBLE_EQ(waveformTimeAt(250, 1000, 8), 2);
    EXPECT_DOUBLE_EQ(waveformXAt(2, 8, 1000), 250);
    EXPECT_EQ(waveformTimeAt(250, 0, 8), 0);
    EXPECT_EQ(waveformXAt(1e300, 8, 1000), 1000 + kFarOffSurface);  // an edge a project put far past the end
    EXPECT_EQ(waveformXAt(-1e300, 8, 1000), -kFarOffSurface);
    EXPECT_EQ(waveformSurfaceWidth(801, 1.5), 1202);  // 1201.5 rounds up
    EXPECT_EQ(waveformSurfaceWidth(800, 2.5), 2000);
    EXPECT_EQ(waveformPeakIndexForColumn(999, 1000, 2560), 2557);
    EXPECT_EQ(waveformPeakIndexForColumn(0, 1000, 2560), 0);
    EXPECT_EQ(waveformPeakIndexForColumn(1999, 2000, 5), 4);
    EXPECT_DOUBLE_EQ(waveformScrollToCentre(900, 1100, 600), 700);
    EXPECT_EQ(waveformScrollToCentre(10, 50, 600), 0);
}

TEST(WaveformButtons, SquaresIncludeTheirBounds) {
    EXPECT_EQ(waveformButtonAt(8, 8), WaveformButton::Play);
    EXPECT_EQ(waveformButtonAt(36, 36), WaveformButton::Play);
    EXPECT_EQ(waveformButtonAt(42, 20), WaveformButton::Stop);
    EXPECT_EQ(waveformButtonAt(70, 36), WaveformButton::Stop);
    EXPECT_EQ(waveformButtonAt(39, 20), WaveformButton::None);
    EXPECT_EQ(waveformButtonAt(20, 37), WaveformButton::None);
    EXPECT_EQ(waveformButtonAt(71, 8), WaveformButton::None);
}

// The taps at 10000 and 10200 still pair, although they are 10 pixels apart and two button presses
// came between them.
TEST(WaveformPressing, ButtonPressesNeitherCountNorResetTheTapMemory) {
    State s = stateWithSample(10);
    DoubleTapDetector taps;
    EXPECT_EQ(pressOnWaveform(s, taps, 200, 100, kW, 10000, true), WaveformPress::Ignored);
    EXPECT_EQ(pressOnWaveform(s, taps, 20, 20, kW, 10050, true), WaveformPress::PlayFullSample);
    EXPECT_EQ(pressOnWaveform(s, taps, 50, 20, kW, 10100, true), WaveformPress::StopFullSample);
    EXPECT_EQ(pressOnWaveform(s, taps, 210, 100, kW, 10200, true), WaveformPress::SliceMade);
}

TEST(WaveformPressing, NothingHappensWithoutASample) {
    State s;
    DoubleTapDetector taps;
    EXPECT_EQ(pressOnWaveform(s, taps, 20, 20, kW, 10000, true), WaveformPress::Ignored);
    EXPECT_EQ(pressOnWaveform(s, taps, 200, 100, kW, 10000, true), WaveformPress::Ignored);
    EXPECT_EQ(pressOnWaveform(s, taps, 200, 100, kW, 10100, true), WaveformPress::Ignored);
    EXPECT_TRUE(s.slices.empty());
}

// A new slice ends at the earliest of three times: its start + 0.5 s, the next later start and the
// sample's end. The steps build on each other's list, so their order matters.
TEST(DoubleTapSlice, EndsAtTheNextStartOrTheSampleEndAndSortsStably) {
    State s = stateWithSample(10, {{1, 2}, {4, 4.1}, {4, 6}});
    const SliceRef highlightedBefore = s.slices[1];
    s.selectedSlice = 1;
    DoubleTapDetector taps;

    // 3.8 + 0.5 would be 4.3, so the start at 4.0 cuts it short. The new slice takes position 1
    // and pushes the highlighted one from 1 to 2.
    doubleTap(s, taps, 380);  // 3.8 s: next start 4.0
    EXPECT_EQ(s.slices.size(), 4u);
    EXPECT_DOUBLE_EQ(s.slices[1]->start, 3.8);
    EXPECT_DOUBLE_EQ(s.slices[1]->end, 4.0);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[1]);
    EXPECT_EQ(s.slices[2], highlightedBefore);
    EXPECT_EQ(s.selectedSlice, 2);  // the highlight moves with its slice

    doubleTap(s, taps, 400, 20000);  // exactly at 4.0: equal starts keep their order, new one last
    EXPECT_DOUBLE_EQ(s.slices[4]->start, 4.0);
    EXPECT_DOUBLE_EQ(s.slices[4]->end, 4.5);  // no slice starts strictly later: sample end or +0.5
    EXPECT_DOUBLE_EQ(s.slices[2]->end, 4.1);
    EXPECT_DOUBLE_EQ(s.slices[3]->end, 6);

    // 9.7 + 0.5 is 10.2, past the sample, so the end is held at 10.
    doubleTap(s, taps, 970, 30000);  // 0.3 s before the sample's end
    EXPECT_DOUBLE_EQ(s.slices.back()->start, 9.7);
    EXPECT_DOUBLE_EQ(s.slices.back()->end, 10);

    doubleTap(s, taps, 150, 40000);  // inside slice 0: overlaps it
    EXPECT_DOUBLE_EQ(s.slices[1]->start, 1.5);
    EXPECT_DOUBLE_EQ(s.slices[1]->end, 2.0);
}

// Sixty records, twenty for each start, because a short list can come out in order even from a
// sort that is not stable.
TEST(DoubleTapSlice, SortKeepsTheOrderOfEqualStartsInALongList) {
    State s = stateWithSample(10);
    std::vector<SliceRef> before;
    for (int k = 0; k < 60; ++k) {
        // Starts 3, 1, 2, 3, 1, ... with ends telling the records apart.
        s.slices.push_back(makeSlice(1 + (k + 2) % 3, 5 + k * 0.01));
        before.push_back(s.slices.back());
    }
    const SliceRef made = insertSliceAt(s, 2);
    std::vector<SliceRef> expected;
    for (double start : {1.0, 2.0, 3.0}) {
        for (const auto& slice : before)
            if (slice->start == start) expected.push_back(slice);
        // The new slice belongs behind the twenty that already start at 2, ahead of those at 3.
        if (start == 2.0) expected.push_back(made);
    }
    EXPECT_EQ(s.slices, expected);
}

TEST(DoubleTapSlice, ThePreviousSliceEndsTheNewOneWhenEarlierInTheList) {
    // The first slice in list order that starts later, even when an overlapping
    // later one would end it sooner.
    State s = stateWithSample(10, {{5, 6}, {2, 3}});
    // In list order the first later start is 5, not 2; taking the nearest start would end this
    // slice at 2.0.
    SliceRef made = insertSliceAt(s, 1.9);
    EXPECT_DOUBLE_EQ(made->end, 2.4);  // 1.9 + 0.5 is earlier than 5
    // The first insertion sorted the list, and 5 is the first start after 4.7; 4.7 + 0.5 = 5.2 is
    // cut to it.
    made = insertSliceAt(s, 4.7);
    EXPECT_DOUBLE_EQ(made->end, 5.0);
}

TEST(EdgeGrab, WithinTenPixelsAndStartWins) {
    State s = stateWithSample(8, {{2, 2.125}});  // on 800 pixels: edges at x 200 and 212.5
    s.selectedSliceForEditing = s.slices[0];
    const struct {
        double x;
        std::optional<SliceEdge> edge;
    } table[] = {{190, std::nullopt},   {190.5, SliceEdge::Start}, {209.9, SliceEdge::Start},
                 {210, SliceEdge::End}, {222.4, SliceEdge::End},   {222.5, std::nullopt}};
    for (const auto& row : table) {
        EXPECT_EQ(editingEdgeNear(s, row.x, 800), row.edge) << row.x;
        EXPECT_EQ(waveformHoverCursor(s, row.x, 800),
                  row.edge ? WaveformCursor::ColResize : WaveformCursor::Crosshair);
    }
}

TEST(EdgeGrab, PressNearAnEdgeStartsADragOnlyWithThePrimaryButton) {
    State s = stateWithSample(10, {{1, 2}, {3, 4}});
    s.selectedSliceForEditing = s.slices[1];
    DoubleTapDetector taps;
    EXPECT_EQ(pressOnWaveform(s, taps, 405, 100, kW, 10000, false), WaveformPress::Ignored);
    EXPECT_FALSE(s.draggingSlice);
    EXPECT_EQ(pressOnWaveform(s, taps, 405, 100, kW, 20000, true), WaveformPress::EdgeGrabbed);
    EXPECT_EQ(s.draggingSlice, 1);
    EXPECT_EQ(s.dragMode, SliceEdge::End);
    EXPECT_EQ(s.dragSliceRef, s.slices[1]);
    // A press near no edge of the editing slice selects nothing.
    endEdgeDrag(s);
    // x 150 lies inside slice 0, yet the editing slice stays as it was.
    EXPECT_EQ(pressOnWaveform(s, taps, 150, 100, kW, 30000, true), WaveformPress::Ignored);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[1]);
}

TEST(EdgeGrab, AnEditingSliceThatLeftTheListHasNoEdges) {
    State s = stateWithSample(10, {{1, 2}});
    s.selectedSliceForEditing = makeSlice(1, 2);  // same edges, another record
    EXPECT_FALSE(editingEdgeNear(s, 100, kW));
    EXPECT_EQ(waveformHoverCursor(s, 100, kW), WaveformCursor::Crosshair);
    DoubleTapDetector taps;
    EXPECT_EQ(pressOnWaveform(s, taps, 100, 100, kW, 10000, true), WaveformPress::Ignored);
}

class EdgeDrag : public testing::Test {
protected:
    // Sets the fields a press on an edge would set, without needing a pixel near that edge. The
    // time of the last restart is left alone, so a test can choose it.
    void grab(int position, SliceEdge edge) {
        s.selectedSliceForEditing = s.slices[position];
        s.draggingSlice = position;
        s.dragSliceRef = s.slices[position];
        s.dragMode = edge;
    }
    State s = stateWithSample(10, {{1, 2}, {3, 4}, {6, 7}});
};

// The dragged edge keeps 0.01 s from the other one. The second half relies on the first having
// left the start at 0: that is why the end stops at 0.01.
TEST_F(EdgeDrag, StartStopsJustBeforeTheEndAndEndStopsAtTheSampleEnd) {
    grab(1, SliceEdge::Start);
    dragEdgeTo(s, 600, kW, 10000);
    EXPECT_DOUBLE_EQ(s.slices[1]->start, 4 - 0.01);
    EXPECT_DOUBLE_EQ(s.slices[1]->end, 4);
    dragEdgeTo(s, -300, kW, 10000);  // left of the surface
    EXPECT_EQ(s.slices[1]->start, 0);
    endEdgeDrag(s);

    grab(1, SliceEdge::End);
    dragEdgeTo(s, 5000, kW, 10000);  // beyond the surface's right end
    EXPECT_DOUBLE_EQ(s.slices[1]->end, 10);
    dragEdgeTo(s, -50, kW, 10000);
    EXPECT_DOUBLE_EQ(s.slices[1]->end, 0.01);
    EXPECT_EQ(s.slices[1]->start, 0);
}

// Here the slice is shorter than 0.01 s and has no room to the right, so the start gives way: 10 -
// 0.01 = 9.99.
TEST_F(EdgeDrag, AnEndDraggedToTheSampleEndPushesTheStartBackInsteadOfPassingIt) {
    s.slices[2]->start = 9.996;
    s.slices[2]->end = 9.998;
    grab(2, SliceEdge::End);
    dragEdgeTo(s, 5000, kW, 10000);
    EXPECT_DOUBLE_EQ(s.slices[2]->end, 10);
    EXPECT_DOUBLE_EQ(s.slices[2]->start, 9.99);
    dragEdgeTo(s, 999, kW, 10000);  // 9.99 s, onto the start
    EXPECT_DOUBLE_EQ(s.slices[2]->end, 10);
    EXPECT_DOUBLE_EQ(s.slices[2]->start, 9.99);
}

// The end minus the minimum length is 0.004 - 0.01 = -0.006, which has to be held at 0.
TEST_F(EdgeDrag, StartNeverGoesBeforeTheSample) {
    s.slices[0]->end = 0.004;  // set by a slider below the 0.01 s minimum
    grab(0, SliceEdge::Start);
    dragEdgeTo(s, 0, kW, 10000);
    EXPECT_EQ(s.slices[0]->start, 0);
}

TEST_F(EdgeDrag, MovingPastANeighbourKeepsThePosition) {
    const SliceRef dragged = s.slices[0];
    grab(0, SliceEdge::End);
    dragEdgeTo(s, 800, kW, 10000);
    grab(0, SliceEdge::Start);
    dragEdgeTo(s, 500, kW, 10000);
    EXPECT_EQ(s.slices[0], dragged);
    EXPECT_EQ(edges(s), (std::vector<std::pair<double, double>>{{5, 8}, {3, 4}, {6, 7}}));

    DoubleTapDetector taps;  // until a double tap sorts the list again
    // The new slice at 0.2 s comes first, then 3, then the dragged one at 5, hence position 2.
    doubleTap(s, taps, 20);
    EXPECT_EQ(s.slices[2], dragged);
}

// More than 100 ms must have passed since the last restart: 10090 is exactly 100 after 9990 and
// waits, 10091 restarts and becomes the new reference. The release asks for a restart whatever the
// time and leaves the stored time unchanged.
TEST_F(EdgeDrag, RestartsAtMostEveryHundredMillisecondsAndAtRelease) {
    s._lastDragRetrigger = 9990;  // kept from an earlier drag
    grab(2, SliceEdge::End);
    const struct {
        double nowMs;
        bool restarts;
    } moves[] = {{10050, false}, {10090, false}, {10091, true}, {10150, false}, {10191, false}, {10192, true}};
    for (const auto& move : moves) {
        const DragMove result = dragEdgeTo(s, 750, kW, move.nowMs);
        EXPECT_TRUE(result.dragging);
        EXPECT_EQ(result.restartPosition, move.restarts ? std::optional<int>(2) : std::nullopt) << move.nowMs;
    }
    EXPECT_EQ(s._lastDragRetrigger, 10192);
    EXPECT_EQ(endEdgeDrag(s), 2);
    EXPECT_FALSE(s.draggingSlice);
    EXPECT_FALSE(s.dragMode);
    EXPECT_FALSE(s.dragSliceRef);
    EXPECT_EQ(s._lastDragRetrigger, 10192);
}

// At 5 ms, an absent earlier restart counted as time 0 would hold this one back.
TEST_F(EdgeDrag, FirstRestartNeedsNoEarlierOne) {
    grab(0, SliceEdge::End);
    EXPECT_EQ(dragEdgeTo(s, 250, kW, 5).restartPosition, 0);
}

TEST_F(EdgeDrag, MovementOrReleaseWithoutADragDoesNothing) {
    const auto before = edges(s);
    EXPECT_FALSE(dragEdgeTo(s, 250, kW, 10000).dragging);
    EXPECT_EQ(endEdgeDrag(s), std::nullopt);
    EXPECT_EQ(edges(s), before);
}

// The drag itself goes on, but position 2 is outside the two slices left, so no restart is asked
// for and no time is stored.
TEST_F(EdgeDrag, APositionThatLeftTheListIsNeverRestarted) {
    grab(2, SliceEdge::End);
    s.slices.pop_back();
    const DragMove move = dragEdgeTo(s, 900, kW, 10000);
    EXPECT_TRUE(move.dragging);
    EXPECT_FALSE(move.restartPosition);
    EXPECT_FALSE(s._lastDragRetrigger);
    EXPECT_EQ(endEdgeDrag(s), std::nullopt);
}

// Only the sign of the delta counts, so -1 steps back as far as -120 does. At either end the
// selection stays, and the wheel is still consumed so that the list does not scroll.
TEST(WheelStep, StepsThroughTheListAndStopsAtItsEnds) {
    State s = stateWithSample(10, {{1, 2}, {3, 4}, {6, 7}});
    s.selectedSliceForEditing = s.slices[0];
    WheelStep step = stepEditingSlice(s, -120);  // up at position 0: stays, no scroll
    EXPECT_TRUE(step.consumed);
    EXPECT_FALSE(step.newEditingSlice);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[0]);

    EXPECT_EQ(stepEditingSlice(s, 120).newEditingSlice, s.slices[1]);
    EXPECT_EQ(stepEditingSlice(s, 0).newEditingSlice, s.slices[2]);  // horizontal only: next
    EXPECT_FALSE(stepEditingSlice(s, 120).newEditingSlice);         // already last
    EXPECT_EQ(stepEditingSlice(s, -1).newEditingSlice, s.slices[1]);
    EXPECT_EQ(s.selectedSliceForEditing, s.slices[1]);
}

TEST(WheelStep, FromARemovedEditingSliceEitherDirectionGivesSliceZero) {
    for (double delta : {-120.0, 120.0}) {
        State s = stateWithSample(10, {{1, 2}, {3, 4}});
        s.selectedSliceForEditing = makeSlice(3, 4);  // e.g. from before a new detection
        const WheelStep step = stepEditingSlice(s, delta);
        EXPECT_TRUE(step.consumed);
        EXPECT_EQ(step.newEditingSlice, s.slices[0]) << delta;
        EXPECT_EQ(s.selectedSliceForEditing, s.slices[0]);
    }
}

// No editing slice, an empty list and no sample each leave the wheel unconsumed.
TEST(WheelStep, ScrollsAsUsualWithNothingToStep) {
    State noEditing = stateWithSample(10, {{1, 2}});
    State noSlices = stateWithSample(10);
    noSlices.selectedSliceForEditing = makeSlice(1, 2);
    State noSample;
    noSample.slices.push_back(makeSlice(1, 2));
    noSample.selectedSliceForEditing = noSample.slices[0];
    for (State* s : {&noEditing, &noSlices, &noSample}) EXPECT_FALSE(stepEditingSlice(*s, 120).consumed);
}

// At 200 pixels per second, 6 to 8 s spans 1200 to 1600 with its centre at 1400, less half of the
// 800-pixel view. The first slice's centre is 300, which would give -100 and is held at 0.
TEST(ScrollToSlice, CentresTheSlice) {
    State s = stateWithSample(10, {{1, 2}, {6, 8}});
    EXPECT_DOUBLE_EQ(*scrollOffsetForSlice(s, s.slices[1], 2000, 800), 1400 - 400);
    EXPECT_EQ(*scrollOffsetForSlice(s, s.slices[0], 2000, 800), 0);
    EXPECT_FALSE(scrollOffsetForSlice(s, nullptr, 2000, 800));
    EXPECT_FALSE(scrollOffsetForSlice(State{}, s.slices[0], 2000, 800));
}
