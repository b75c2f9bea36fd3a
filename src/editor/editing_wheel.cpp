#include "editor/editing_wheel.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include "model/state.h"
#include "app/views.h"
#include "editor/slice_editing.h"
#include "editor/waveform/waveform_view.h"

namespace norv {
namespace {

// Widgets whose wheel action is the usual scrolling (or stepping a standard
// control), which a stepping turn suppresses.
bool scrollsOnWheel(QWidget* w) {
    if (qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QAbstractSlider*>(w) ||
        qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
        return true;
    auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

double verticalAmount(const QWheelEvent& wheel) {
    // Qt counts a turn up (away from the user) as positive; the stepping
    // counts it as negative.
    const QPoint delta = wheel.angleDelta().isNull() ? wheel.pixelDelta() : wheel.angleDelta();
    return -delta.y();
}

}  // namespace

EditingWheelFilter::EditingWheelFilter(QWidget* window) : QObject(window), window_(window) {}

bool EditingWheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || !window_ || receiver->window() != window_) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);

    const bool passedOn = event == lastEvent_ && wheel->timestamp() == lastTimestamp_ && lastReceiver_ &&
                          receiver->isAncestorOf(lastReceiver_);
    if (!passedOn) {
        const WheelStep step = stepEditingSlice(state, verticalAmount(*wheel));
        lastStepped_ = step.consumed;
        // The rebuilds run once this event has been delivered: the list
        // rebuild may replace the very widget the wheel is over.
        if (step.newEditingSlice)
            QMetaObject::invokeMethod(
                this,
                [slice = step.newEditingSlice] {
                    updateSlicesList();
                    drawWaveform();
                    scrollToSlice(slice);
                },
                Qt::QueuedConnection);
    }
    lastEvent_ = event;
    lastTimestamp_ = wheel->timestamp();
    lastReceiver_ = receiver;

    if (lastStepped_ && scrollsOnWheel(receiver)) {
        wheel->accept();
        return true;
    }
    return false;
}

void installEditingWheel(QWidget* window) { qApp->installEventFilter(new EditingWheelFilter(window)); }

}  // namespace norv
