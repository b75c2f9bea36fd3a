/*
 * Draws the switch from the button's own checked and focus state, so it keeps no state of its own.
 */
#include "multitempo/multitempo_switch.h"

#include <QPainter>

#include "widgets/theme.h"

namespace norv {

namespace {
constexpr int kWidth = 30;
constexpr int kHeight = 16;
constexpr int kKnob = 12;
constexpr int kKnobInset = 2;
// The pill's width less both insets and the knob: 30 - 2 - 2 - 12 = 14.
constexpr int kKnobTravel = 14;
const QColor kOffColour("#3a3f4a");
}  // namespace

MultiTempoSwitch::MultiTempoSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

// Two pixels on each side of the pill leave room for the focus ring.
QSize MultiTempoSwitch::sizeHint() const { return {kWidth + 4, kHeight + 4}; }

void MultiTempoSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(2, 2, kWidth, kHeight);
    if (hasFocus()) {
        p.setPen(QPen(themeColor(Token::Brand), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(pill.adjusted(-1.5, -1.5, 1.5, 1.5), (kHeight + 3) / 2.0, (kHeight + 3) / 2.0);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? themeColor(Token::Success) : kOffColour);
    p.drawRoundedRect(pill, kHeight / 2.0, kHeight / 2.0);
    p.setBrush(Qt::white);
    // The knob starts at 4 when off and at 18 when on, where it ends at 30, two short of the
    // pill's right edge.
    const double x = pill.left() + kKnobInset + (isChecked() ? kKnobTravel : 0);
    p.drawEllipse(QRectF(x, pill.top() + kKnobInset, kKnob, kKnob));
}

}  // namespace norv
