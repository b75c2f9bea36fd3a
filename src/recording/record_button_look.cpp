#include "recording/record_button_look.h"

#include <QGraphicsDropShadowEffect>
#include <QPushButton>
#include <QStyle>
#include <QVariantAnimation>

#include <algorithm>

namespace norv {

namespace {

constexpr int kPulseCycleMs = 1500;
constexpr double kRingSpread = 15;
constexpr double kRingOpacity = 0.7;
const QColor kRingColour(239, 68, 68);

void restyle(QPushButton* button, bool recording) {
    button->setProperty("recording", recording);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

void startPulse(QPushButton* button) {
    auto* ring = new QGraphicsDropShadowEffect(button);
    ring->setOffset(0, 0);
    button->setGraphicsEffect(ring);  // the button owns it; removing it deletes it
    auto* pulse = new QVariantAnimation(ring);
    pulse->setStartValue(0.0);
    pulse->setEndValue(1.0);
    pulse->setDuration(kPulseCycleMs);
    pulse->setLoopCount(-1);
    QObject::connect(pulse, &QVariantAnimation::valueChanged, ring, [ring](const QVariant& value) {
        const PulseRing at = pulseRingAt(value.toDouble());
        QColor colour = kRingColour;
        colour.setAlphaF(static_cast<float>(at.opacity));
        ring->setColor(colour);
        ring->setBlurRadius(at.spread);
    });
    pulse->start();
}

}  // namespace

PulseRing pulseRingAt(double phase) {
    const double out = std::clamp(phase < 0.5 ? phase * 2 : (1 - phase) * 2, 0.0, 1.0);
    return {kRingSpread * out, kRingOpacity * (1 - out)};
}

void showRecordingLook(QPushButton* button) {
    button->setText("⏹ STOP");
    restyle(button, true);
    if (!button->graphicsEffect()) startPulse(button);
}

void showIdleLook(QPushButton* button) {
    button->setText("● REC");
    restyle(button, false);
    button->setGraphicsEffect(nullptr);
}

}  // namespace norv
