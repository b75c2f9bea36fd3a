#include "editor/editing_wheel.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

#include "model/state.h"
#include "editor/editor_actions.h"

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

EditingWheelFilter::EditingWheelFilter(QWidget* anchor) : QObject(anchor), anchor_(anchor) {}

bool EditingWheelFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return false;
    auto* receiver = qobject_cast<QWidget*>(watched);
    if (!receiver || !anchor_ || receiver->window() != anchor_->window()) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);

    const bool passedOn = event == lastEvent_ && wheel->timestamp() == lastTimestamp_ && lastReceiver_ &&
                          receiver->isAncestorOf(lastReceiver_);
    if (!passedOn) lastStepped_ = wheelEditingSlice(verticalAmount(*wheel)).consumed;
    lastEvent_ = event;
    lastTimestamp_ = wheel->timestamp();
    lastReceiver_ = receiver;

    if (lastStepped_ && scrollsOnWheel(receiver)) {
        wheel->accept();
        return true;
    }
    return false;
}

void installEditingWheel(QWidget* anchor) { qApp->installEventFilter(new EditingWheelFilter(anchor)); }

}  // namespace norv
