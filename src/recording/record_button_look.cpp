/*
 * Switches a record button between its idle and recording looks. Each switch sets the text and a
 * style property on the button and adds or removes a ring overlay. The overlay itself holds the
 * ring's existence, found again by its name, so no separate flag is kept. While it lives, a
 * looping animation turns its phase into a ring size and opacity through pulseRingAt and asks for
 * a repaint.
 */
#include "recording/record_button_look.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

#include "widgets/overlay_around.h"

namespace norv {

namespace {

constexpr int kPulseCycleMs = 1500;
constexpr int kRingSpread = 15;
constexpr double kRingOpacity = 0.7;
constexpr double kCornerRadius = 4;
const QColor kRingColour(239, 68, 68);
const QString kOverlayName = "recPulseRing";

// Style sheet rules that select on a property are matched when a widget is polished, so setting
// the property alone would leave the old colours in place.
void restyle(QPushButton* button, bool recording) {
    button->setProperty("recording", recording);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// The pulsing ring, drawn over the window around the button (the button's
// own row has no room for it).
class PulseRingOverlay : public OverlayAround {
public:
    explicit PulseRingOverlay(QPushButton* button) : OverlayAround(button, kRingSpread, kOverlayName) {
        auto* pulse = new QVariantAnimation(this);
        pulse->setStartValue(0.0);
        pulse->setEndValue(1.0);
        pulse->setDuration(kPulseCycleMs);
        pulse->setLoopCount(-1);
        connect(pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            ring_ = pulseRingAt(value.toDouble());
            update();
        });
        pulse->start();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // At phase 0 the spread is 0 and at phase 0.5 the opacity is 0, so there is nothing to
        // draw at either end of the swing.
        if (ring_.spread <= 0 || ring_.opacity <= 0) return;
        const QRectF button = aroundArea();
        const double s = ring_.spread;
        QPainterPath ring;  // odd-even fill: the button's own area stays clear
        // The outer corner radius grows with the spread, which keeps the ring equally thick around
        // the corners.
        ring.addRoundedRect(button.adjusted(-s, -s, s, s), kCornerRadius + s, kCornerRadius + s);
        ring.addRoundedRect(button, kCornerRadius, kCornerRadius);
        QColor colour = kRingColour;
        colour.setAlphaF(static_cast<float>(ring_.opacity));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ring, colour);
    }

private:
    PulseRing ring_{0, 0};
};

OverlayAround* overlayOf(QPushButton* button) { return overlayAround(button, kOverlayName); }

}  // namespace

PulseRing pulseRingAt(double phase) {
    // A triangle wave: phase 0.25 and phase 0.75 both give out = 0.5, so a spread of 7.5 and an
    // opacity of 0.35. The clamp holds a phase outside 0..1 at the resting ring.
    const double out = std::clamp(phase < 0.5 ? phase * 2 : (1 - phase) * 2, 0.0, 1.0);
    return {kRingSpread * out, kRingOpacity * (1 - out)};
}

void showRecordingLook(QPushButton* button) {
    button->setText("⏹ STOP");
    restyle(button, true);
    // A second call while the ring is shown keeps the running one, so its pulse neither restarts
    // nor doubles.
    if (!overlayOf(button)) new PulseRingOverlay(button);
}

void showIdleLook(QPushButton* button) {
    button->setText("● REC");
    restyle(button, false);
    // Without an overlay this deletes null, which does nothing. The animation is the overlay's
    // child and goes with it.
    delete overlayOf(button);
}

bool pulseRingShown(QPushButton* button) { return overlayOf(button) != nullptr; }

}  // namespace norv
