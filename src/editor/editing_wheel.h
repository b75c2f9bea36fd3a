#pragma once
// The wheel anywhere in a window steps the editing slice through the list
// and scrolls the waveform to it. While there is something to step, the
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
    explicit EditingWheelFilter(QWidget* anchor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> anchor_;  // a widget of the window whose wheel steps
    // The wheel event last seen and where: the same event passed on to a
    // parent widget is one turn, stepped once.
    const QEvent* lastEvent_ = nullptr;
    quint64 lastTimestamp_ = 0;
    QPointer<QWidget> lastReceiver_;
    bool lastStepped_ = false;
};

// Installs the filter on the application for the window that `anchor` is in,
// whichever window that is when a wheel turns; it goes with `anchor`.
void installEditingWheel(QWidget* anchor);

}  // namespace norv
