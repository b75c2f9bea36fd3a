#pragma once
// The wheel anywhere in the main window steps the editing slice through the
// list and scrolls the waveform to it. While there is something to step, the
// wheel's usual scrolling is suppressed wherever the pointer is; widgets with
// a wheel action of their own (the effect knobs) still get the wheel, so a
// knob turns and the editing slice steps. With nothing to step, the wheel
// scrolls as usual.
#include <QObject>
#include <QPointer>

class QWidget;

namespace norv {

class EditingWheelFilter : public QObject {
public:
    explicit EditingWheelFilter(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    // The wheel event last seen and where: the same event passed on to a
    // parent widget is one turn, stepped once.
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
    QPointer<QWidget> lastReceiver_;
    bool lastStepped_ = false;
};

// Installs the filter on the application for the window (once per window).
void installEditingWheel(QWidget* window);

}  // namespace norv
