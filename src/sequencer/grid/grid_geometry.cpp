/*
 * Converts between parts of the grid and pixels in both directions. rowTop and cellLeft are the
 * basis of the row, switch and cell rectangles, while gridTargetAt undoes the cell spacing by
 * division, so a change of that spacing must be made in both. gridPartIndex and gridPartAt are a
 * matching pair for a flat numbering of the parts. No state is kept: callers pass the current rows
 * and steps.
 */
#include "sequencer/grid/grid_geometry.h"

#include <algorithm>

namespace norv {

using namespace grid;

namespace {

constexpr int kSwitchGap = kSwitchColumnWidth - 2 * kSwitchSize;  // between M and S
constexpr int kCellsLeft = kMargins.left() + kLabelWidth + kSwitchColumnWidth + kGroupGap;

int rowTop(int row) { return kMargins.top() + row * kRowHeight; }

// Each step adds 45 px, and each completed group another 9, widening the gap of 5 to 14. With
// cells starting at 180, step 3 lies at 315 to 355 and step 4 begins at 369.
int cellLeft(int step) { return kCellsLeft + step * (kCellSize + kCellGap) + (step / kGroupSize) * (kGroupGap - kCellGap); }

// Index of the item under `offset` along a run of equal items spaced by
// `pitch`, or -1 in a gap.
int itemAt(int offset, int size, int pitch) {
    // Division truncates towards zero, so without this check a small negative offset would land on
    // item 0.
    if (offset < 0) return -1;
    const int index = offset / pitch;
    return offset - index * pitch < size ? index : -1;
}

}  // namespace

QSize gridContentSize(int rows, int steps) {
    const int right = steps > 0 ? cellLeft(steps - 1) + kCellSize : kCellsLeft;
    return {right + kMargins.right(), rowTop(rows) + kMargins.bottom()};
}

QRect gridLabelRect(int row) { return {kMargins.left(), rowTop(row), kLabelWidth, kRowHeight}; }

QRect gridSwitchRect(int row, GridTarget::Kind kind) {
    const int left = kMargins.left() + kLabelWidth + (kind == GridTarget::Kind::Solo ? kSwitchSize + kSwitchGap : 0);
    return {left, rowTop(row) + (kRowHeight - kSwitchSize) / 2, kSwitchSize, kSwitchSize};
}

QRect gridCellRect(int row, int step) {
    return {cellLeft(step), rowTop(row) + (kRowHeight - kCellSize) / 2, kCellSize, kCellSize};
}

QRect gridTargetRect(const GridTarget& target) {
    switch (target.kind) {
    case GridTarget::Kind::Mute:
    case GridTarget::Kind::Solo: return gridSwitchRect(target.row, target.kind);
    case GridTarget::Kind::Cell: return gridCellRect(target.row, target.step);
    case GridTarget::Kind::None: break;
    }
    return {};
}

QRect gridColumnRect(int step, int firstRow, int lastRow) {
    return gridCellRect(firstRow, step).united(gridCellRect(lastRow, step));
}

RowSpan gridRowsIn(int top, int bottom, int rows) {
    const int first = std::max(0, (top - kMargins.top()) / kRowHeight);
    // With no rows this gives -1, below `first`, which marks the span as empty.
    const int last = std::min(rows - 1, (bottom - kMargins.top()) / kRowHeight);
    return {first, last};
}

GridTarget gridTargetAt(QPoint point, int rows, int steps) {
    const int y = point.y() - kMargins.top();
    // Tested before dividing, because a point in the top margin would otherwise truncate to row 0.
    if (y < 0 || y >= rows * kRowHeight) return {};
    const int row = y / kRowHeight;
    for (auto kind : {GridTarget::Kind::Mute, GridTarget::Kind::Solo})
        if (gridSwitchRect(row, kind).contains(point)) return {kind, row, 0};
    const QRect firstCell = gridCellRect(row, 0);
    // A row is 52 px high and its cells 40, so the 6 px strips above and below them hit nothing.
    if (point.y() < firstCell.top() || point.y() > firstCell.bottom()) return {};
    // Cells: a group of four equal cells, then the wider gap.
    const int x = point.x() - kCellsLeft;
    // The pitch is 4 * 45 - 5 + 14 = 189, of which 175 are cells. An `x` of 200 is group 1 with 11
    // left over, hence step 4; an `x` of 178 falls in the gap between groups.
    const int groupPitch = kGroupSize * (kCellSize + kCellGap) - kCellGap + kGroupGap;
    const int group = itemAt(x, groupPitch - kGroupGap, groupPitch);
    if (group < 0) return {};
    const int inGroup = itemAt(x - group * groupPitch, kCellSize, kCellSize + kCellGap);
    const int step = group * kGroupSize + inGroup;
    if (inGroup < 0 || step >= steps) return {};
    return {GridTarget::Kind::Cell, row, step};
}

int gridPartIndex(const GridTarget& target, int steps) {
    const int column = target.kind == GridTarget::Kind::Mute   ? 0
                       : target.kind == GridTarget::Kind::Solo ? 1
                                                               : 2 + target.step;
    // With 16 steps a row has 18 parts, so row 2, step 5 is 2 * 18 + 2 + 5 = 43. The target must
    // not be of kind None, which would be numbered as a cell.
    return target.row * (2 + steps) + column;
}

GridTarget gridPartAt(int index, int steps) {
    // Undoes gridPartIndex and needs the same `steps`: 43 with 16 steps gives row 2, column 7,
    // step 5. `index` must not be negative.
    const int row = index / (2 + steps);
    const int column = index % (2 + steps);
    if (column == 0) return {GridTarget::Kind::Mute, row, 0};
    if (column == 1) return {GridTarget::Kind::Solo, row, 0};
    return {GridTarget::Kind::Cell, row, column - 2};
}

}  // namespace norv
