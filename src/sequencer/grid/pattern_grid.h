#pragma once
// The pattern grid of the current scene, painted: one row per slice with its
// label, its M and S switches and its step cells. Only the rows in view are
// painted, so thousands of slices cost no more than a screenful; there is no
// widget per row or cell. Pointer, keyboard and assistive technology reach
// every switch and cell: a click, Enter (or Space, where the window does not
// take it as the transport key) on the focused part, and the accessible Press
// or Toggle action all do the same.
#include <QWidget>

#include "sequencer/grid/grid_geometry.h"

namespace norv {

class PatternGrid : public QWidget {
    Q_OBJECT
public:
    explicit PatternGrid(QWidget* parent = nullptr);

    // Takes the row and step counts from the record and repaints.
    void refresh();
    int rows() const { return rows_; }
    int steps() const { return steps_; }

    // The playing-position glow on the cells of `step`; -1 for none.
    void setPlayingStep(int step);
    int playingStep() const { return playingStep_; }

    // What a click on `target` does: a cell advances its state, a switch flips.
    void activate(const GridTarget& target);
    // The part the keyboard acts on; setting it scrolls it into view.
    GridTarget focusTarget() const { return focus_; }
    void setFocusTarget(const GridTarget& target);

    // "Slice 2, step 5, trigger" (steps counted from 1), "Slice 2 mute".
    QString describe(const GridTarget& target) const;
    // A switch that is on.
    bool isLit(const GridTarget& target) const;

    QSize sizeHint() const override;

signals:
    // The keyboard moved to `area`, which should be scrolled into view.
    void wantsVisible(const QRect& area);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    GridTarget targetAt(QPoint point) const { return gridTargetAt(point, rows_, steps_); }
    void moveFocus(int rowDelta, int columnDelta);
    void repaintTarget(const GridTarget& target);
    void tellAssistiveTechnology(const GridTarget& target, bool switched);

    int rows_ = 0;
    int steps_ = 0;
    int playingStep_ = -1;
    GridTarget pressed_;
    GridTarget focus_{GridTarget::Kind::Cell, 0, 0};
    // The focus ring shows while the keyboard leads, not after a click.
    bool keyboardLeads_ = false;
};

}  // namespace norv
