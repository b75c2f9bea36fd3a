#include "editor/waveform/waveform_surface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace norv {

WaveformSurface::WaveformSurface(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

void WaveformSurface::showPicture(WaveformPicture picture) {
    setFixedSize(picture.width, picture.height);
    picture_ = std::move(picture);
    update();
}

void WaveformSurface::clearPicture() {
    picture_.reset();
    painter_ = {};  // lets go of the former sample's peaks
    update();
}

void WaveformSurface::paintPicture(QPainter& painter, const QRect& exposed) {
    if (picture_) painter_.paint(painter, *picture_, exposed);
}

void WaveformSurface::paintEvent(QPaintEvent* event) {
    if (!picture_) return;
    QPainter painter(this);
    paintPicture(painter, event->rect());
}

void WaveformSurface::mousePressEvent(QMouseEvent* event) {
    event->accept();
    emit pressed(event->position(), event->button() == Qt::LeftButton);
}

// The platform delivers a second press at the same spot within its
// double-click interval as a double-click event instead of a press: it is
// that press.
void WaveformSurface::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void WaveformSurface::mouseMoveEvent(QMouseEvent* event) { emit moved(event->position()); }

void WaveformSurface::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit released();
}

void WaveformSurface::hideEvent(QHideEvent* event) {
    emit cancelled();
    QWidget::hideEvent(event);
}

// The window's deactivation reaches its children (a change of activation
// reaches only the window itself).
bool WaveformSurface::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) emit cancelled();
    return QWidget::event(event);
}

}  // namespace norv
