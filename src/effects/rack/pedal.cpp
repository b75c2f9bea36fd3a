/*
 * Paints a pedal's body, screws and title directly, and leaves its controls to a vertical layout
 * that callers fill. The lamp is a child widget outside that layout, so resizeEvent places it by
 * hand. Painting, the layout margins and the lamp's position share the same constants, which keeps
 * the controls below the title and the title clear of the lamp.
 */
#include "effects/rack/pedal.h"

#include <QBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace norv {
namespace {

constexpr int kScrewSize = 6;
constexpr int kScrewInset = 6;
constexpr int kTitleTop = 7;
constexpr int kTitleLeft = 16;
constexpr int kTitlePx = 10;

void drawScrew(QPainter& p, QPointF centre) {
    const QRectF head(centre.x() - kScrewSize / 2.0, centre.y() - kScrewSize / 2.0, kScrewSize, kScrewSize);
    QLinearGradient metal(head.topLeft(), head.bottomRight());
    metal.setColorAt(0, QColor("#c8c8cc"));
    metal.setColorAt(1, QColor("#55575e"));
    p.setPen(QPen(QColor(0, 0, 0, 150), 0.8));
    p.setBrush(metal);
    p.drawEllipse(head);
    p.setPen(QPen(QColor(0, 0, 0, 170), 1));
    p.drawLine(QPointF(head.left() + 1.5, centre.y()), QPointF(head.right() - 1.5, centre.y()));
}

}  // namespace

Pedal::Pedal(const PedalLook& look, QWidget* parent) : QWidget(parent), look_(look) {
    auto* content = new QVBoxLayout(this);
    // The top margin is 7 + 10 + 10 = 27 px, so the controls start below the title, whose text box
    // ends at 23.
    content->setContentsMargins(6, kTitleTop + kTitlePx + 10, 6, 10);
    content->setSpacing(0);
    content_ = content;
    // Without a lamp the pointer stays null, which resizeEvent checks and callers of lamp() must
    // check too.
    if (look.hasLamp) lamp_ = new Led(look.lamp, kLampSize, this);
}

void Pedal::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!lamp_) return;
    const int lampLeft = width() - kLampRight - kLampSize;
    // The widget is larger than its lamp, so it is shifted by the glow margin to put the lamp
    // itself on the mark. On a pedal 100 px wide the lamp starts at 66 and the widget at 60.
    lamp_->move(lampLeft - Led::kGlowMargin, kLampTop - Led::kGlowMargin);
}

void Pedal::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, look_.bodyTop);
    fill.setColorAt(1, look_.bodyBottom);
    p.setBrush(fill);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawRoundedRect(body, kCornerRadius, kCornerRadius);
    // A thin light edge along the top, as on a cast box.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawRoundedRect(body.adjusted(1, 1, -1, -1), kCornerRadius - 1, kCornerRadius - 1);

    // Screws are placed by their centres: an inset of 6 plus half the size gives 9 px from the
    // edges.
    const double near = kScrewInset + kScrewSize / 2.0;
    drawScrew(p, {near, near});
    drawScrew(p, {body.right() - near, near});
    drawScrew(p, {near, body.bottom() - near});
    drawScrew(p, {body.right() - near, body.bottom() - near});

    QFont font = this->font();
    font.setPixelSize(kTitlePx);
    font.setBold(true);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    p.setFont(font);
    p.setPen(look_.titleColour);
    // The title stops 4 px before the lamp: at a width of 100 its box runs from 16 to 62. Without
    // a lamp it may run on to the right-hand screw inset.
    const int titleRight = look_.hasLamp ? width() - kLampRight - kLampSize - 4 : width() - kScrewInset;
    p.drawText(QRect(kTitleLeft, kTitleTop, titleRight - kTitleLeft, kTitlePx + 6),
               Qt::AlignLeft | Qt::AlignVCenter, look_.title);
}

}  // namespace norv
