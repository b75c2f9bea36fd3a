/*
 * Draws the arrow of a slice entry and turns it between pointing down (0 degrees, unfolded) and
 * right (-90, folded). setFolded() picks the target angle, an animation made on first need feeds
 * angle_, and each step asks for a repaint that draws the same glyph rotated.
 */
#include "editor/slice_list/slice_entry_arrow.h"

#include <QPainter>
#include <QVariantAnimation>

#include "widgets/focus_ring.h"
#include "widgets/theme.h"

namespace norv {

namespace {
constexpr int kTurnMs = 200;
constexpr double kFoldedAngle = -90;
constexpr int kSide = 14;
}  // namespace

SliceEntryArrow::SliceEntryArrow(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kSide, kSide);
    // Mouse presses go to the header underneath; the arrow itself is reached with the Tab key.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::TabFocus);
}

void SliceEntryArrow::setSliceName(const QString& sliceName) {
    sliceName_ = sliceName;
    // The name tells what pressing would do, so it changes with the fold as well as with the
    // slice.
    setAccessibleName((folded_ ? "Unfold " : "Fold ") + sliceName_);
}

QSize SliceEntryArrow::sizeHint() const { return {kSide, kSide}; }

void SliceEntryArrow::setFolded(bool folded, bool animated) {
    if (folded == folded_) return;  // already there, or turning there
    folded_ = folded;
    setAccessibleName((folded ? "Unfold " : "Fold ") + sliceName_);
    const double target = folded ? kFoldedAngle : 0;
    if (!animated) {
        // A turn still running would go on overwriting the angle set here.
        if (turn_) turn_->stop();
        angle_ = target;
        update();
        return;
    }
    if (!turn_) {
        turn_ = new QVariantAnimation(this);
        turn_->setDuration(kTurnMs);
        turn_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }
    turn_->stop();
    // Starting from the current angle lets a turn reversed at -40 run from -40 to 0 without a
    // jump.
    turn_->setStartValue(angle_);
    turn_->setEndValue(target);
    turn_->start();
}

void SliceEntryArrow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (hasFocus()) drawFocusRing(painter, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), FocusRingShape::Rounded);
    // The origin moves to the centre first, so the glyph turns about its middle; the focus ring,
    // drawn earlier, stays upright.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    QFont f = font();
    f.setPixelSize(10);
    painter.setFont(f);
    painter.setPen(themeColor(Token::Fg3));
    painter.drawText(QRectF(-kSide / 2.0, -kSide / 2.0, kSide, kSide), Qt::AlignCenter, QStringLiteral("▼"));
}

}  // namespace norv
