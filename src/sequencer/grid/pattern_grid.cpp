/*
 * Draws the step pattern with its mute and solo switches in one widget and turns mouse and
 * keyboard input into actions on its parts. Input is resolved to a GridTarget, activate hands it
 * to the click functions, and the part is then repainted and announced to assistive technology.
 * Pattern and switches live in the shared `state`, read anew at each paint; the widget tracks the
 * grid's size, the focus, the pressed part and the playing step. refresh must follow a change of
 * scene, step count or slices, because rows_ and steps_ bound activation and painting.
 */
#include "sequencer/grid/pattern_grid.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <utility>

#include "model/state.h"
#include "sequencer/grid/glow.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/grid/pattern_grid_accessible.h"
#include "sequencer/sequencer_actions.h"
#include "widgets/theme.h"

namespace norv {

namespace {

using Kind = GridTarget::Kind;

constexpr int kCellRadius = 6;
constexpr int kSwitchRadius = 4;
constexpr int kTriggerGlow = 8;
constexpr int kPlayingGlow = 12;
constexpr int kPlayingInnerGlow = 4;
constexpr int kPageRows = 8;
const QColor kFlame{"#ff00ff"};

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(alpha);
    return c;
}

// A box filled and bordered, its 1 px border inside the box.
void paintBox(QPainter& p, const QRect& box, int radius, const QColor& fill, const QColor& border) {
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // A pen straddles its path. Moving the path in by half a pixel puts the border on whole
    // pixels; otherwise antialiasing would smear it over two.
    p.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// Null when the row has no entry, which stepOf reads as all empty. Painting looks a row up once
// and then searches only its steps. The pointer leads into the map, so it must not be kept across
// edits.
const StepRow* rowOf(const PatternMap& pattern, int row) {
    auto it = pattern.find(row);
    return it == pattern.end() ? nullptr : &it->second;
}

StepState stepOf(const StepRow* row, int step) {
    if (!row) return StepState::Empty;
    auto it = row->find(step);
    return it == row->end() ? StepState::Empty : it->second;
}

}  // namespace

PatternGrid::PatternGrid(QWidget* parent) : QWidget(parent) {
    // Before anything can ask for the grid's accessible interface.
    installPatternGridAccessibility();
    setObjectName("patternGrid");
    setAccessibleName("Pattern");
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    refresh();
}

QSize PatternGrid::sizeHint() const { return gridContentSize(rows_, steps_); }

void PatternGrid::refresh() {
    const int rows = gridRowCount(state);
    const int steps = currentSceneOf(state).stepCount;
    if (rows != rows_ || steps != steps_) {
        rows_ = rows;
        steps_ = steps;
        setFixedSize(gridContentSize(rows_, steps_));
        // Brings the focus back inside a grid that shrank: from 32 steps to 16, step 31 becomes
        // 15. The inner max keeps the upper bound from falling below the lower one when there are
        // no rows or steps, which std::clamp does not allow.
        focus_.row = std::clamp(focus_.row, 0, std::max(0, rows_ - 1));
        focus_.step = std::clamp(focus_.step, 0, std::max(0, steps_ - 1));
    }
    // Runs even at an unchanged size, since the cells or switches may differ.
    update();
}

void PatternGrid::setPlayingStep(int step) {
    if (step == playingStep_) return;
    const int previous = playingStep_;
    // Stored before the return for an empty grid, so the step is right once rows appear.
    playingStep_ = step;
    if (rows_ == 0) return;
    const int spread = kPlayingGlow;
    // Only the columns left and entered are redrawn, widened by the reach of the glow, or remains
    // of it would stay behind. A step outside the grid, such as a negative one, has no column to
    // redraw.
    for (int s : {previous, step})
        if (s >= 0 && s < steps_) update(gridColumnRect(s, 0, rows_ - 1).adjusted(-spread, -spread, spread, spread));
}

QString PatternGrid::describe(const GridTarget& target) const {
    const QString slice = QString("Slice %1").arg(target.row);
    switch (target.kind) {
    case Kind::Mute: return slice + " mute";
    case Kind::Solo: return slice + " solo";
    case Kind::Cell: {
        // Steps are spoken from 1, while slices keep their numbering from 0 as in the painted
        // labels.
        const StepState s = stepAt(*currentPattern(state), target.row, target.step);
        return QString("%1, step %2, %3").arg(slice).arg(target.step + 1).arg(stepStateName(s));
    }
    case Kind::None: break;
    }
    return {};
}

bool PatternGrid::isLit(const GridTarget& target) const {
    if (target.kind == Kind::Mute) return flagAt(*currentMute(state), target.row);
    if (target.kind == Kind::Solo) return flagAt(*currentSolo(state), target.row);
    return false;
}

void PatternGrid::activate(const GridTarget& target) {
    // Drops targets beyond the current size, so the click functions get no row or step past the
    // end. Negative values are not checked.
    if (target.kind == Kind::None || target.row >= rows_ || target.step >= steps_) return;
    switch (target.kind) {
    case Kind::Mute: clickMute(target.row); break;
    case Kind::Solo: clickSolo(target.row); break;
    case Kind::Cell: clickStep(target.row, target.step); break;
    case Kind::None: break;
    }
    // Follows the click function, so both the picture and the announcement use the state it leaves
    // behind.
    repaintTarget(target);
    tellAssistiveTechnology(target, target.kind != Kind::Cell);
}

void PatternGrid::repaintTarget(const GridTarget& target) {
    const int spread = kPlayingGlow;
    // repaint draws at once, where update would wait for the event loop; the margin covers the
    // glow and the focus ring.
    repaint(gridTargetRect(target).adjusted(-spread, -spread, spread, spread));
}

void PatternGrid::tellAssistiveTechnology(const GridTarget& target, bool switched) {
    if (!QAccessible::isActive()) return;
    const int child = gridPartIndex(target, steps_);
    // A switch reports a change of its checked state. A cell has three states, more than a checked
    // flag can tell, so it reports a new name instead; describe puts the step's state into that
    // text.
    if (switched) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    } else {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    }
}

void PatternGrid::setFocusTarget(const GridTarget& target) {
    if (target.kind == Kind::None || target.row >= rows_) return;
    const GridTarget previous = focus_;
    // Replaced before the repaints below: they draw at once and read focus_, so the ring
    // disappears from the old part and shows on the new one.
    focus_ = target;
    if (hasFocus()) {
        repaintTarget(previous);
        repaintTarget(focus_);
        if (QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(gridPartIndex(focus_, steps_));
            QAccessible::updateAccessibility(&event);
        }
    }
    // Sent even without keyboard focus, and widened so that the surroundings of the part are asked
    // for as well.
    emit wantsVisible(gridTargetRect(focus_).adjusted(-kPlayingGlow, -kPlayingGlow, kPlayingGlow, kPlayingGlow));
}

void PatternGrid::moveFocus(int rowDelta, int columnDelta) {
    if (rows_ == 0) return;
    const int columns = 2 + steps_;
    // The remainder is the column within a row: 0 for M, 1 for S, 2 onwards for the steps.
    int column = gridPartIndex(focus_, steps_) % columns;
    // Movement stops at the edges instead of wrapping: with 16 steps the last column is 17, and
    // moving right from there stays at 17.
    column = std::clamp(column + columnDelta, 0, columns - 1);
    const int row = std::clamp(focus_.row + rowDelta, 0, rows_ - 1);
    setFocusTarget(gridPartAt(row * columns + column, steps_));
}

bool PatternGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const GridTarget target = targetAt(help->pos());
        if (target.kind == Kind::Mute || target.kind == Kind::Solo) {
            QToolTip::showText(help->globalPos(), target.kind == Kind::Mute ? "Mute" : "Solo", this,
                               gridTargetRect(target));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void PatternGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press only remembers the part. The action waits for a release on the same part, so
    // dragging away cancels it.
    pressed_ = targetAt(event->position().toPoint());
    // The flag is cleared first, or the immediate repaint would draw the ring again, and focus_
    // must still name the old part for the right area to be redrawn.
    if (std::exchange(keyboardLeads_, false)) repaintTarget(focus_);  // the ring goes
    // Set directly and not through setFocusTarget, so a click does not emit wantsVisible here.
    if (pressed_.kind != Kind::None) focus_ = pressed_;
}

// The platform turns a second quick press into a double-click event: it is a
// press like any other, so two quick clicks advance a cell twice.
void PatternGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PatternGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // Cleared before acting, so no press is left over for a later release.
    const GridTarget pressed = std::exchange(pressed_, GridTarget{});
    if (pressed.kind != Kind::None && targetAt(event->position().toPoint()) == pressed) activate(pressed);
}

void PatternGrid::mouseMoveEvent(QMouseEvent* event) {
    const bool onPart = targetAt(event->position().toPoint()).kind != Kind::None;
    setCursor(onPart ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void PatternGrid::keyPressEvent(QKeyEvent* event) {
    // Set before any move, because the repaints in setFocusTarget draw the ring only when this is
    // true.
    keyboardLeads_ = true;
    const bool rowWise = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: moveFocus(0, -1); break;
    case Qt::Key_Right: moveFocus(0, 1); break;
    case Qt::Key_Up: moveFocus(-1, 0); break;
    case Qt::Key_Down: moveFocus(1, 0); break;
    case Qt::Key_PageUp: moveFocus(-kPageRows, 0); break;
    case Qt::Key_PageDown: moveFocus(kPageRows, 0); break;
    // The deltas overshoot on purpose: a whole row or column count reaches the edge from anywhere,
    // and moveFocus clamps the rest.
    case Qt::Key_Home: rowWise ? moveFocus(-rows_, 0) : moveFocus(0, -(2 + steps_)); break;
    case Qt::Key_End: rowWise ? moveFocus(rows_, 0) : moveFocus(0, 2 + steps_); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key acts once; its repeats would otherwise keep advancing the cell or flipping
        // the switch.
        if (event->isAutoRepeat()) break;
        activate(focus_);
        break;
    default: return QWidget::keyPressEvent(event);
    }
}

void PatternGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus gained by Tab, for instance, shows the ring, while focus gained by a click leaves the
    // flag as it was.
    if (event->reason() != Qt::MouseFocusReason) keyboardLeads_ = true;
    // Setting the same target again is not idle: it repaints the ring, announces the focused part
    // and asks for it to be visible.
    setFocusTarget(focus_);
}

void PatternGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    repaintTarget(focus_);
}

void PatternGrid::paintEvent(QPaintEvent* event) {
    if (rows_ == 0) return;
    const QRect exposed = event->rect();
    // Rows just outside the exposed area count too, since their glow reaches up to 12 px into it.
    const RowSpan span = gridRowsIn(exposed.top() - kPlayingGlow, exposed.bottom() + kPlayingGlow, rows_);
    if (span.first > span.last) return;

    const QColor brand = themeColor(Token::Brand);
    const PatternMap& pattern = *currentPattern(state);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // Glows first: they spread over the neighbouring cells and rows.
    for (int row = span.first; row <= span.last; ++row) {
        const StepRow* cells = rowOf(pattern, row);
        for (int step = 0; step < steps_; ++step) {
            const QRect cell = gridCellRect(row, step);
            // The playing step's stronger glow takes the place of the trigger's; the two are not
            // stacked.
            if (step == playingStep_)
                paintOuterGlow(p, cell, kCellRadius, withAlpha(brand, 0.8), kPlayingGlow);
            else if (stepOf(cells, step) == StepState::Trigger)
                paintOuterGlow(p, cell, kCellRadius, withAlpha(brand, 0.4), kTriggerGlow);
        }
    }

    QFont labelFont = font();
    labelFont.setPixelSize(12);
    QFont letterFont = font();
    letterFont.setPixelSize(11);
    letterFont.setBold(true);
    const QColor emptyFill = themeColor(Token::Bg2);
    const QColor stroke = themeColor(Token::Stroke1);
    for (int row = span.first; row <= span.last; ++row) {
        p.setFont(labelFont);
        p.setPen(themeColor(Token::Fg2));
        p.drawText(gridLabelRect(row), Qt::AlignVCenter | Qt::AlignLeft, QString("Slice %1").arg(row));

        p.setFont(letterFont);
        for (Kind kind : {Kind::Mute, Kind::Solo}) {
            const QRect box = gridSwitchRect(row, kind);
            const bool lit = isLit({kind, row, 0});
            const QColor on = themeColor(kind == Kind::Mute ? Token::Danger : Token::Warning);
            paintBox(p, box, kSwitchRadius, lit ? on : themeColor(Token::Bg3), lit ? on : stroke);
            p.setPen(!lit ? themeColor(Token::Fg3) : kind == Kind::Mute ? QColor(Qt::white) : QColor(Qt::black));
            p.drawText(box, Qt::AlignCenter, kind == Kind::Mute ? "M" : "S");
        }

        const StepRow* cells = rowOf(pattern, row);
        for (int step = 0; step < steps_; ++step) {
            const QRect cell = gridCellRect(row, step);
            switch (stepOf(cells, step)) {
            case StepState::Trigger: paintBox(p, cell, kCellRadius, brand, brand); break;
            case StepState::Flame: paintBox(p, cell, kCellRadius, kFlame, kFlame); break;
            case StepState::Empty: paintBox(p, cell, kCellRadius, emptyFill, stroke); break;
            }
            // Drawn after the box, whose fill would otherwise cover it.
            if (step == playingStep_) paintInnerGlow(p, cell, kCellRadius, withAlpha(brand, 0.5), kPlayingInnerGlow);
        }
    }

    // Drawn last, to lie on top of the neighbouring cells. The ring reaches 4 px beyond the part,
    // 3 of offset and half of its 2 px pen, well within the 12 px that repaintTarget adds.
    if (hasFocus() && keyboardLeads_ && focus_.row >= span.first && focus_.row <= span.last) {
        p.setPen(QPen(themeColor(Token::Fg1), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(gridTargetRect(focus_)).adjusted(-3, -3, 3, 3), kCellRadius + 2, kCellRadius + 2);
    }
}

}  // namespace norv
