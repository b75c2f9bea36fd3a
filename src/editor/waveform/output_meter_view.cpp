/*
 * Shows output levels through a timer that runs until the meter has settled. The sounding handler
 * calls wake(), which starts the timer; each reading passes the output's peaks to the ballistics,
 * then brings the clip light, tool tip and accessible value into line and asks for a repaint. The
 * clipped state is held in the ballistics and mirrored by the light. A click travels the other
 * way, through the toggled signal, which setLit() holds back so that mirroring is not mistaken for
 * a click.
 */
#include "editor/waveform/output_meter_view.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "widgets/accessible_value.h"
#include "widgets/focus_ring.h"
#include "widgets/theme.h"
#include "widgets/theme_tokens.h"

namespace norv {
namespace {

constexpr double kTopDb = 0;  // the bars' right end
constexpr double kWarnDb = -18;
constexpr double kHotDb = -6;
constexpr int kBarHeight = 5;
constexpr int kBarGap = 2;
constexpr int kLightSize = 12;
constexpr double kFallbackFrameRate = 60;

// The held peak, rounded to the read-out's tenth of a decibel.
double shownDb(double db) { return std::round(db * 10) / 10; }

QString dbText(double db) {
    // The floor stands for silence here, so a level at or below it gets no number.
    return db <= kMeterFloorDb ? QStringLiteral("-inf dBFS") : QString::number(db, 'f', 1) + " dBFS";
}

class AccessibleMeter : public AccessibleValueWidget {
public:
    explicit AccessibleMeter(OutputMeterView* meter) : AccessibleValueWidget(meter, QAccessible::Indicator) {}
    // The cast holds because the constructor accepts nothing but an OutputMeterView.
    OutputMeterView* meter() const { return static_cast<OutputMeterView*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return "Output level";
        if (t == QAccessible::Value) return dbText(shownDb(meter()->ballistics().peakDb()));
        return AccessibleValueWidget::text(t);
    }
    QVariant currentValue() const override { return shownDb(meter()->ballistics().peakDb()); }
    // Does nothing on purpose: the value is a reading, which assistive technology cannot set.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return kTopDb; }
    QVariant minimumValue() const override { return kMeterFloorDb; }
    // Matches the tenth of a decibel that shownDb() rounds to.
    QVariant minimumStepSize() const override { return 0.1; }
};

}  // namespace

ClipLight::ClipLight(QWidget* parent) : QAbstractButton(parent) {
    setObjectName("clipLight");
    setCheckable(true);
    setAccessibleName("Clip");
    setToolTip("Clip: lit when the output reached full scale; click to put it out");
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Two pixels on each side of the lamp leave room for the focus ring.
    setFixedSize(kLightSize + 4, kLightSize + 4);
    // Only the output lights it: a click or Toggle puts it out.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        // Clicking an unlit light checks it, and this unchecks it at once. No second signal
        // follows, as setLit() blocks it.
        if (on) setLit(false);
    });
}

void ClipLight::setLit(bool lit) {
    // Without the blocker, lighting the lamp from code would reach the toggled handler, which
    // would put it straight out again.
    const QSignalBlocker quiet(this);
    setChecked(lit);
    update();
}

void ClipLight::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp(2, 2, kLightSize, kLightSize);
    p.setPen(QPen(tokenColor(currentTheme(), Token::Stroke1), 1));
    p.setBrush(tokenColor(currentTheme(), isLit() ? Token::Danger : Token::Bg4));
    p.drawEllipse(lamp);
    if (hasFocus()) drawFocusRing(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), FocusRingShape::Round);
}

OutputMeterView::OutputMeterView(ClipLight* clipLight, QWidget* parent) : QWidget(parent), clipLight_(clipLight) {
    installAccessibleInterface<OutputMeterView, AccessibleMeter>();
    setObjectName("outputMeter");
    setToolTip("Output peak");
    setFixedSize(kWidth, kHeight);
    // Qt's default coarse timer may be off by some 5 percent, too uneven for intervals of one
    // display frame.
    frames_.setTimerType(Qt::PreciseTimer);
    connect(&frames_, &QTimer::timeout, this, &OutputMeterView::readFrame);
    connect(clipLight_, &QAbstractButton::toggled, this, [this](bool on) {
        // The ballistics must forget the clip as well, or the next reading would light the lamp
        // again.
        if (!on) ballistics_.resetClip();
    });
    clock_.start();
}

void OutputMeterView::wake() {
    if (frames_.isActive()) return;
    const QScreen* shown = screen();
    // The rate is looked up at each wake, so a move to another screen counts from the next one. 60
    // Hz gives 17 ms, 144 Hz gives 7 ms.
    const double rate = shown && shown->refreshRate() > 0 ? shown->refreshRate() : kFallbackFrameRate;
    frames_.start(static_cast<int>(std::lround(1000 / rate)));
    // Reads at once instead of one interval later. The timer has to be started before this, since
    // the reading may find the meter settled and stop it.
    readFrame();
}

void OutputMeterView::readFrame() {
    ballistics_.update(takeOutputPeaks(), static_cast<double>(clock_.nsecsElapsed()) / 1e9);
    if (ballistics_.clipped() != clipLight_->isLit()) clipLight_->setLit(ballistics_.clipped());
    const double peak = shownDb(ballistics_.peakDb());
    // Compared after rounding, so -12.34 and -12.31 count as the same -12.3 and cause no new tool
    // tip or accessibility event.
    if (peak != shownPeakDb_) {
        shownPeakDb_ = peak;
        setToolTip("Output peak: " + dbText(peak));
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(this, peak);
            QAccessible::updateAccessibility(&changed);
        }
    }
    update();
    // The repaint is already asked for, so the resting state still gets drawn after the last
    // reading.
    if (ballistics_.settled()) frames_.stop();
}

void OutputMeterView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Theme theme = currentTheme();
    const auto xOf = [this](double db) {
        // Clamped, so a level above 0 dB stays at the right end.
        return std::clamp((db - kMeterFloorDb) / (kTopDb - kMeterFloorDb), 0.0, 1.0) * width();
    };
    for (int c = 0; c < 2; ++c) {
        const MeterBallistics::Channel& ch = ballistics_.channel(c);
        const double top = 1 + c * (kBarHeight + kBarGap);
        p.fillRect(QRectF(0, top, width(), kBarHeight), tokenColor(theme, Token::Bg4));
        // Green up to -18 dBFS, then warning up to -6, then danger.
        const double bands[][2] = {{kMeterFloorDb, kWarnDb}, {kWarnDb, kHotDb}, {kHotDb, kTopDb}};
        const Token colours[] = {Token::Success, Token::Warning, Token::Danger};
        for (int b = 0; b < 3; ++b) {
            // At -10 dB the first band is filled to -18, the second from -18 to -10, and the third
            // is skipped.
            const double end = std::min(ch.levelDb, bands[b][1]);
            if (end > bands[b][0]) {
                p.fillRect(QRectF(xOf(bands[b][0]), top, xOf(end) - xOf(bands[b][0]), kBarHeight),
                           tokenColor(theme, colours[b]));
            }
        }
        if (ch.holdDb > kMeterFloorDb) {
            // Keeps the two-pixel mark inside the bar: at 0 dB it starts at 88 of 90, not at 90.
            const double x = std::min(xOf(ch.holdDb), width() - 2.0);
            p.fillRect(QRectF(x, top, 2, kBarHeight), tokenColor(theme, Token::Fg1));
        }
    }
}

QWidget* buildOutputMeter() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* light = new ClipLight;
    // The meter keeps a plain pointer to the light. Adding both to the layout makes them children
    // of the box, which then owns them; the caller takes charge of the box.
    auto* meter = new OutputMeterView(light);
    row->addWidget(meter, 0, Qt::AlignVCenter);
    row->addWidget(light, 0, Qt::AlignVCenter);
    setOutputSoundingHandler(meter, [meter] { meter->wake(); });
    return box;
}

}  // namespace norv
