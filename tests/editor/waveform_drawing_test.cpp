/*
 * Checks the numbers behind the waveform drawing without painting anything: the outline's points
 * for given peaks, then the text, position and style of slice markers. The outline starts on the
 * centre line at the left edge, follows the maxima to the right and returns along the minima.
 */
#include <gtest/gtest.h>

#include "editor/waveform/slice_markers.h"
#include "editor/waveform/waveform_picture.h"
#include "editor/waveform/waveform_outline.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::stateWithSample;

TEST(WaveformOutline, OnePeakPerColumnScaledByVolume) {
    const WaveformLevel peaks{{0, -0.5, 1.0}, {0, -1.0, 0.25}, {0, 0, 0}, {0, -0.25, 0.5}};
    // At height 100 the centre is 50, and volume 0.5 leaves 25 each way. Peak 1 has maximum 0.25,
    // so y = 50 - 6.25 = 43.75, and minimum -1, so y = 75.
    const QPolygonF outline = waveformOutline(peaks, 3, 100, 0.5);
    // Columns 0, 1, 2 read peaks floor(x / 3 × 4): 0, 1, 2; peak 3 falls between columns.
    const QPolygonF expected{{0, 50},    {0, 25},    {1, 43.75}, {2, 50},
                             {2, 50},    {1, 75},    {0, 62.5}};
    EXPECT_EQ(outline, expected);
}

TEST(WaveformOutline, MoreColumnsThanPeaksRepeatPeaksAndVolumeZeroIsFlat) {
    const WaveformLevel peaks{{0, -1, 1}, {0, -0.5, 0.5}};
    const QPolygonF outline = waveformOutline(peaks, 4, 10, 1);
    // One starting point, plus a top and a bottom point for each of the 4 columns.
    ASSERT_EQ(outline.size(), 9);
    EXPECT_EQ(outline[1].y(), 0);    // column 0: peak 0
    EXPECT_EQ(outline[2].y(), 0);    // column 1: peak 0
    EXPECT_EQ(outline[3].y(), 2.5);  // column 2: peak 1
    for (const QPointF& p : waveformOutline(peaks, 4, 10, 0)) EXPECT_EQ(p.y(), 5);
    EXPECT_TRUE(waveformOutline({}, 4, 10, 1).isEmpty());
}

TEST(SliceMarkers, LabelsNameThePositionAndItsKey) {
    EXPECT_EQ(sliceMarkerLabel(0), "0 A");
    EXPECT_EQ(sliceMarkerLabel(16), QString::fromUtf8("16 Ç"));
    EXPECT_EQ(sliceMarkerLabel(18), QString::fromUtf8("18 ª"));
    // Position 19 has no key to name, but the separating space stays.
    EXPECT_EQ(sliceMarkerLabel(19), "19 ");
}

TEST(SliceMarkers, LabelsBesideTheButtonsAreWrittenBelowThem) {
    // The baseline is 5 to the right of the line; 65 and 66 bracket the point where it moves up.
    const struct {
        double x;
        QPointF baseline;
    } cases[] = {{0, {5, 51}}, {30, {35, 51}}, {65, {70, 51}}, {66, {71, 15}}, {300, {305, 15}}};
    for (const auto& c : cases) {
        WaveformMarker marker;
        marker.x = c.x;
        EXPECT_EQ(sliceLabelBaseline(marker), c.baseline) << c.x;
    }
}

TEST(SliceMarkers, EditingThenHighlightedThenOrdinary) {
    State s = stateWithSample(10, {{1, 2}, {3, 4}, {5, 6}});
    s.selectedSlice = 1;
    // Editing is marked by slice reference and highlighting by index, so both can fall on the same
    // slice, as they do at the end.
    s.selectedSliceForEditing = s.slices[2];
    const SliceMarkerStyle editing = sliceMarkerStyle(s, 2);
    EXPECT_EQ(editing.lineWidth, 3);
    EXPECT_EQ(editing.color, QColor("#ffbe0b"));
    EXPECT_FALSE(editing.band);
    const SliceMarkerStyle highlighted = sliceMarkerStyle(s, 1);
    EXPECT_EQ(highlighted.lineWidth, 2);
    EXPECT_EQ(highlighted.color, QColor("#00f5ff"));
    EXPECT_TRUE(highlighted.band);
    const SliceMarkerStyle ordinary = sliceMarkerStyle(s, 0);
    EXPECT_EQ(ordinary.lineWidth, 2);
    EXPECT_EQ(ordinary.color, QColor::fromRgb(0xff, 0x00, 0x6e, 0x80));
    EXPECT_FALSE(ordinary.band);

    s.selectedSlice = 2;  // editing and highlighted: editing lines over a band
    EXPECT_EQ(sliceMarkerStyle(s, 2).lineWidth, 3);
    EXPECT_TRUE(sliceMarkerStyle(s, 2).band);
}
