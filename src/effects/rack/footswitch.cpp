/*
 * Sets up the checkable button and paints it as a ring, a cap and a label. Holding it changes the
 * cap and focus adds a ring, while the checked state has no influence on the drawing.
 */
#include "effects/rack/footswitch.h"

#include <QLinearGradient>
#include <QPainter>

#include "widgets/focus_ring.h"

namespace norv {

Footswitch::Footswitch(QWidget* parent) : QAbstractButton(parent) {
    // Without this the button would never emit toggled, which the rack uses to drive the bypass.
    setCheckable(true);
    setText("ON");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kDiameter, kDiameter);
}

void Footswitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool pressed = isDown();
    // The 1 px margin leaves room for the outer half, 0.75 px, of the ring's 1.5 px outline.
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);

    // Chrome ring.
    QLinearGradient ring(outer.topLeft(), outer.bottomLeft());
    ring.setColorAt(0, QColor("#e4e4e7"));
    ring.setColorAt(0.5, QColor("#8b8d94"));
    ring.setColorAt(1, QColor("#3f4148"));
    p.setPen(QPen(QColor("#0d0f14"), 1.5));
    p.setBrush(ring);
    p.drawEllipse(outer);

    // The cap, sunk and darker while held.
    const double inset = pressed ? 7 : 5;
    // From the 58 px ring, the cap is 48 px wide when released (inset 5) and 44 px when held
    // (inset 7), moved down by 1 px.
    const QRectF cap = outer.adjusted(inset, inset + (pressed ? 1 : 0), -inset, -inset + (pressed ? 1 : 0));
    QLinearGradient face(cap.topLeft(), cap.bottomLeft());
    face.setColorAt(0, QColor(pressed ? "#3a3d45" : "#d4d4d8"));
    face.setColorAt(1, QColor(pressed ? "#6b6e76" : "#71747c"));
    p.setPen(QPen(QColor(0, 0, 0, pressed ? 200 : 120), 1));
    p.setBrush(face);
    p.drawEllipse(cap);

    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(pressed ? "#d4d4d8" : "#1a1f2a"));
    p.drawText(cap, Qt::AlignCenter, text());
    if (hasFocus()) drawFocusRing(p, outer, FocusRingShape::Round);
}

}  // namespace norv
