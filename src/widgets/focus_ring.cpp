/*
 * Strokes the outline of a focused control in the theme's brand colour.
 */
#include "widgets/focus_ring.h"

#include <QPainter>

#include "widgets/theme.h"

namespace norv {

namespace {
constexpr double kRingWidth = 1.5;
constexpr double kCornerRadius = 3;
}  // namespace

// The pen is centred on the outline, so half of its 1.5 px, 0.75 px, falls outside `bounds`; leave
// room for it.
void drawFocusRing(QPainter& painter, const QRectF& bounds, FocusRingShape shape) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeColor(Token::Brand), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    if (shape == FocusRingShape::Round)
        painter.drawEllipse(bounds);
    else
        painter.drawRoundedRect(bounds, kCornerRadius, kCornerRadius);
    painter.restore();
}

}  // namespace norv
