/*
 * Keeps a click-through widget laid around another one, as a child of the same window. Events of
 * both the widget and the window lead to follow(), which copies position, size and visibility.
 */
#include "widgets/overlay_around.h"

#include <QEvent>

namespace norv {

OverlayAround::OverlayAround(QWidget* around, int spread, const QString& name)
    : QWidget(around->window()), around_(around), spread_(spread) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The widget moves with the window's layout as well as on its own.
    around->installEventFilter(this);
    parentWidget()->installEventFilter(this);
    // The overlay belongs to the window, so it would otherwise outlive the widget it surrounds.
    connect(around, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool OverlayAround::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::LayoutRequest: follow(); break;
    default: break;
    }
    // The events are only watched; false lets them go on to their target.
    return false;
}

void OverlayAround::follow() {
    if (!around_) return;
    const QPoint at = around_->mapTo(parentWidget(), QPoint(0, 0));
    // A 100 x 30 widget at (10, 20) with a spread of 4 gives 108 x 38 at (6, 16).
    setGeometry(QRect(at, around_->size()).adjusted(-spread_, -spread_, spread_, spread_));
    setVisible(around_->isVisible());
    raise();
}

OverlayAround* overlayAround(const QWidget* widget, const QString& name) {
    for (auto* overlay : widget->window()->findChildren<OverlayAround*>(name, Qt::FindDirectChildrenOnly))
        if (overlay->around() == widget) return overlay;
    return nullptr;
}

}  // namespace norv
