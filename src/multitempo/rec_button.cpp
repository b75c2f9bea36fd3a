/*
 * Paints a dot over a push button and makes it blink while recording. The timer only asks for
 * repaints; each paint works the opacity out from the time elapsed, so late or skipped frames do
 * not shift the rhythm.
 */
#include "multitempo/rec_button.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

#include "multitempo/multitempo_style.h"
#include "widgets/theme.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {
constexpr int kDot = 9;
constexpr int kDotLeft = 12;
constexpr double kBlinkPeriodMs = 1000;
constexpr double kFaintest = 0.45;
constexpr int kFrameMs = 33;
}  // namespace

RecButton::RecButton(QWidget* parent) : QPushButton("REC", parent), blink_(new QTimer(this)) {
    setObjectName("multiTempoRecBtn");
    setAccessibleName("REC");
    setToolTip("Gravar para WAV");
    setRole(this, "record");
    blink_->setInterval(kFrameMs);
    connect(blink_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void RecButton::setRecording(bool recording) {
    // Repeating the present state must not restart the clock, or the blink would jump back to its
    // beginning.
    if (recording == recording_) return;
    recording_ = recording;
    setLook(this, recording ? "recording" : "");
    if (recording) {
        since_.start();
        blink_->start();
    } else {
        blink_->stop();
    }
    update();
}

double RecButton::dotOpacity() const {
    // At rest the clock may never have been started, so it is not read.
    if (!recording_) return 1;
    const double phase = std::fmod(static_cast<double>(since_.elapsed()), kBlinkPeriodMs) / kBlinkPeriodMs;
    const double towardMid = 1 - std::abs(2 * phase - 1);  // 0 at the ends of the period, 1 at its middle
    // At 250 ms the phase is 0.25 and towardMid 0.5, so the opacity is 1 - 0.55 * 0.5 = 0.725.
    return 1 - (1 - kFaintest) * towardMid;
}

void RecButton::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor dot = recording_ ? QColor(Qt::white) : themeColor(Token::Danger);
    dot.setAlphaF(dotOpacity());
    p.setBrush(dot);
    p.drawEllipse(QRectF(kDotLeft, (height() - kDot) / 2.0, kDot, kDot));
}

}  // namespace norv
