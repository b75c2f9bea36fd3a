/*
 * Draws a button as a lamp, with the button's checked state as the only record of whether it is
 * lit. A click changes that state and reports it, while setLit changes it with signals blocked, so
 * showing a state does not come back as a request to switch the effect. Painting reads the state
 * each time and lays down the glow first, the lamp over it and the focus ring last.
 */
#include "effects/rack/led.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSignalBlocker>

#include "widgets/focus_ring.h"

namespace norv {

Led::Led(LampColours colours, int lampSize, QWidget* parent)
    : QAbstractButton(parent), colours_(colours), lampSize_(lampSize) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // A 10 px lamp gives a 22 px widget, which leaves room for the glow and for the focus ring,
    // 3.5 px outside the lamp.
    setFixedSize(lampSize + 2 * kGlowMargin, lampSize + 2 * kGlowMargin);
}

void Led::setLit(bool lit) {
    const QSignalBlocker quiet(this);
    setChecked(lit);
}

QRect Led::lampRect() const { return {kGlowMargin, kGlowMargin, lampSize_, lampSize_}; }

void Led::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp = lampRect();
    const QPointF centre = lamp.center();
    if (isLit()) {
        QRadialGradient glow(centre, width() / 2.0);
        glow.setColorAt(0.3, colours_.glow);
        // The glow ends in its own colour at zero alpha, so it fades out without shifting in hue.
        QColor fade = colours_.glow;
        fade.setAlpha(0);
        glow.setColorAt(1, fade);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(rect());

        QRadialGradient light(centre, lamp.width() / 2.0);
        light.setColorAt(0, colours_.centre);
        light.setColorAt(0.45, colours_.centre);
        light.setColorAt(1, colours_.rim);
        p.setBrush(light);
        p.setPen(QPen(colours_.rim, 1));
    } else {
        QRadialGradient dark(centre - QPointF(1, 1), lamp.width() / 2.0);
        dark.setColorAt(0, QColor("#4a4a4a"));
        dark.setColorAt(1, QColor("#2a2a2a"));
        p.setBrush(dark);
        p.setPen(QPen(QColor("#1a1a1a"), 1));
    }
    p.drawEllipse(lamp.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) drawFocusRing(p, lamp.adjusted(-3.5, -3.5, 3.5, 3.5), FocusRingShape::Round);
}

}  // namespace norv
