// The pattern grid's layout: row and column sizes, cells in groups of four
// for every step count, and pointer positions back to the part under them.
#include <gtest/gtest.h>

#include "sequencer/grid/grid_geometry.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv::test {
namespace {

using Kind = GridTarget::Kind;

// Checks the layout in pixels: fixed sizes and distances first, then the gaps for each step count,
// then the way back from a point to the part under it. QRect's right() and bottom() name the last
// pixel inside, so the +1 and -1 here turn edges into widths and gaps.
TEST(GridGeometry, RowsLabelsSwitchesAndCellsHaveTheirSizes) {
    EXPECT_EQ(gridCellRect(1, 0).top() - gridCellRect(0, 0).top(), 52);
    EXPECT_EQ(gridLabelRect(0).width(), 100);
    EXPECT_EQ(gridCellRect(0, 0).size(), QSize(40, 40));
    EXPECT_EQ(gridSwitchRect(0, Kind::Mute).left() - gridLabelRect(0).right() - 1, 0);
    EXPECT_LE(gridSwitchRect(0, Kind::Solo).right() - gridSwitchRect(0, Kind::Mute).left() + 1, 50);
    EXPECT_LT(gridSwitchRect(0, Kind::Solo).right(), gridCellRect(0, 0).left());
}

class CellGroups : public ::testing::TestWithParam<int> {};

TEST_P(CellGroups, AreFoursWithAWiderGapBetweenThem) {
    const int steps = GetParam();
    for (int step = 1; step < steps; ++step) {
        const int gap = gridCellRect(0, step).left() - gridCellRect(0, step - 1).right() - 1;
        // Steps 4, 8, 12 and so on open a new group, hence the wider gap before them.
        EXPECT_EQ(gap, step % 4 == 0 ? 14 : 5) << "before step " << step;
    }
    EXPECT_EQ(gridContentSize(3, steps).width() - 1 - gridCellRect(0, steps - 1).right(), 16);
}

INSTANTIATE_TEST_SUITE_P(EveryStepCount, CellGroups, ::testing::ValuesIn(kStepCounts));

TEST(GridGeometry, EveryPartIsFoundUnderItsOwnAreaAndNothingInTheGaps) {
    const int rows = 3, steps = 12;
    // A row has two switches and its cells, so 3 rows of 12 steps make 3 x 14 = 42 parts; the
    // label is not one.
    for (int index = 0; index < rows * (2 + steps); ++index) {
        const GridTarget part = gridPartAt(index, steps);
        EXPECT_EQ(gridPartIndex(part, steps), index);
        const QRect area = gridTargetRect(part);
        for (QPoint p : {area.topLeft(), area.center(), area.bottomRight()})
            EXPECT_EQ(gridTargetAt(p, rows, steps), part) << "part " << index;
    }
    // Steps 3 and 4 lie on either side of a group gap; row `rows`, one past the last, gives a
    // point below the cells.
    const QRect a = gridCellRect(1, 3), b = gridCellRect(1, 4), below = gridCellRect(2, 3);
    for (QPoint gap : {QPoint(a.right() + 1, a.center().y()), QPoint(b.left() - 1, a.center().y()),
                       QPoint(a.center().x(), a.bottom() + 1), QPoint(a.center().x(), below.top() - 1),
                       gridLabelRect(0).center(), QPoint(b.center().x(), gridCellRect(rows, 0).center().y())})
        EXPECT_EQ(gridTargetAt(gap, rows, steps).kind, Kind::None) << gap.x() << "," << gap.y();
}

}  // namespace
}  // namespace norv::test
