#pragma once
// Where the parts of the pattern grid lie: one 52 px row per slice with its
// 100 px label, a 50 px column for the M and S switches, then the step cells
// (40 px) in groups of four, 5 px apart within a group and 14 px between
// groups. Coordinates are the grid widget's own.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace norv {

// What a point of the grid, or a keyboard position in it, refers to.
struct GridTarget {
    enum class Kind { None, Mute, Solo, Cell };
    Kind kind = Kind::None;
    int row = 0;
    int step = 0;  // cells only
    bool operator==(const GridTarget&) const = default;
};

namespace grid {
inline constexpr QMargins kMargins{16, 12, 16, 12};
inline constexpr int kRowHeight = 52;
inline constexpr int kLabelWidth = 100;
inline constexpr int kSwitchColumnWidth = 50;
inline constexpr int kSwitchSize = 22;
inline constexpr int kCellSize = 40;
inline constexpr int kCellGap = 5;
inline constexpr int kGroupGap = 14;
inline constexpr int kGroupSize = 4;
}  // namespace grid

QSize gridContentSize(int rows, int steps);
QRect gridLabelRect(int row);
QRect gridSwitchRect(int row, GridTarget::Kind kind);  // Mute or Solo
QRect gridCellRect(int row, int step);
QRect gridTargetRect(const GridTarget& target);
// The column of cells of one step over rows [firstRow, lastRow].
QRect gridColumnRect(int step, int firstRow, int lastRow);

// The rows a vertical stretch of the grid touches, clamped to [0, rows - 1]
// (first > last when it touches none).
struct RowSpan {
    int first;
    int last;
};
RowSpan gridRowsIn(int top, int bottom, int rows);

GridTarget gridTargetAt(QPoint point, int rows, int steps);

// The parts in reading order, row by row: M, S, then the cells. Keyboard
// moves and assistive technology number them this way.
int gridPartIndex(const GridTarget& target, int steps);
GridTarget gridPartAt(int index, int steps);

}  // namespace norv
