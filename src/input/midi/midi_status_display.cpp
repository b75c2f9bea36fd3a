/*
 * Paints the MIDI status on widgets owned elsewhere and runs the dot's flash. Each view is
 * remembered in lastView, so a theme change can resolve its colour tokens anew. The dot's glow and
 * timer are made at its first use by statusDot, which both showMidiStatus and flashMidiDot go
 * through.
 */
#include "input/midi/midi_status_display.h"

#include "widgets/theme.h"

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace norv {

namespace {

ThemeColorLookup themeLookup;
MidiStatusView lastView = midiStatusView(MidiAccess::Pending, {});

QString currentThemeColor(const QString& token) {
    for (const auto& entry : themeTokenTable())
        if (token == entry.name) return themeColor(entry.token).name();
    return {};
}

// Literal colours pass unchanged; names starting with "--f-" go to the set lookup or, while none
// is set, to the current theme.
QString resolveColor(const std::string& color) {
    const QString c = QString::fromStdString(color);
    if (!c.startsWith("--f-")) return c;
    return themeLookup ? themeLookup(c) : currentThemeColor(c);
}

// The widgets the status is shown on: the newest panel's.
struct StatusWidgets {
    // These pointers turn null when the window deletes its widgets, which is what the null checks
    // below rely on.
    QPointer<QWidget> dot;
    QPointer<QLabel> text;
    QPointer<QLabel> deviceInfo;
};
StatusWidgets shown;

// The dot's glow and flash timer live with the dot, so a rebuilt window gets fresh ones.
struct DotFlash {
    QPointer<QWidget> dot;
    QPointer<QGraphicsDropShadowEffect> glow;
    QPointer<QTimer> timer;
};
DotFlash flash;

constexpr int kDotRadiusPx = 4;  // the dot is 8 pixels across

void paintDot(QWidget* dot, const QString& color) {
    dot->setStyleSheet(QString("background-color: %1; border-radius: %2px;").arg(color).arg(kDotRadiusPx));
}

// Returns the dot with its glow and timer ready, or null when there is none. The dot owns both, so
// they go when it goes.
QWidget* statusDot() {
    if (flash.dot) return flash.dot;
    flash = {};
    QWidget* dot = shown.dot;
    if (!dot) return nullptr;
    flash.dot = dot;
    auto* glow = new QGraphicsDropShadowEffect(dot);
    glow->setOffset(0, 0);
    glow->setBlurRadius(kMidiFlashGlowPx);
    glow->setEnabled(false);
    dot->setGraphicsEffect(glow);
    flash.glow = glow;
    auto* timer = new QTimer(dot);
    timer->setSingleShot(true);
    timer->setInterval(kMidiFlashMs);
    // With the dot as context object, the timeout is not delivered once the dot is gone.
    QObject::connect(timer, &QTimer::timeout, dot, [dot] {
        if (flash.glow) flash.glow->setEnabled(false);
        paintDot(dot, kMidiConnectedColor);
    });
    flash.timer = timer;
    return dot;
}

void setTextAndColor(QLabel* label, const std::string& text, const std::string& color) {
    if (!label) return;
    label->setText(QString::fromStdString(text));
    if (!color.empty()) label->setStyleSheet(QString("color: %1;").arg(resolveColor(color)));
}

}  // namespace

void showMidiStatusOn(QWidget* dot, QLabel* text, QLabel* deviceInfo) {
    // A different dot needs its own glow and timer; without this reset statusDot would go on
    // returning the earlier one while it exists.
    if (flash.dot != dot) flash = {};
    shown = {dot, text, deviceInfo};
}

void setMidiThemeColorLookup(ThemeColorLookup lookup) { themeLookup = std::move(lookup); }

void showMidiStatus(const MidiStatusView& view) {
    lastView = view;
    if (QWidget* dot = statusDot()) {
        // A flash still running would otherwise end by painting the connected colour over the new
        // status.
        flash.timer->stop();
        flash.glow->setEnabled(false);
        paintDot(dot, resolveColor(view.dotColor));
    }
    setTextAndColor(shown.text, view.text, view.textColor);
    setTextAndColor(shown.deviceInfo, view.deviceLine, "");
}

void refreshMidiStatus() { showMidiStatus(lastView); }

void flashMidiDot() {
    QWidget* dot = statusDot();
    if (!dot) return;
    const QString brand = resolveColor(kMidiFlashColorToken);
    flash.glow->setColor(QColor(brand));
    flash.glow->setEnabled(true);
    paintDot(dot, brand);
    // Starting a running timer restarts it, so quick flashes merge into one long one.
    flash.timer->start();
}

}  // namespace norv
