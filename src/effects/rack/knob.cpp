#include "effects/rack/knob.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "widgets/accessible_value.h"
#include "widgets/focus_ring.h"

namespace norv {
namespace {

constexpr int kKnobSize = 42;

void announceValue(Knob* knob) {
    QAccessibleValueChangeEvent event(knob, knob->value());
    QAccessible::updateAccessibility(&event);
}

// Point at `radius` from `centre` in the direction `degrees` clockwise from up.
QPointF polar(QPointF centre, double radius, double degrees) {
    const double rad = degrees * std::numbers::pi / 180;
    return {centre.x() + radius * std::sin(rad), centre.y() - radius * std::cos(rad)};
}

// Arc from `fromDegrees` clockwise to `toDegrees` (both clockwise from up).
void drawArc(QPainter& p, const QRectF& rect, double fromDegrees, double toDegrees) {
    const int start = static_cast<int>(std::lround((90 - fromDegrees) * 16));
    const int span = static_cast<int>(std::lround(-(toDegrees - fromDegrees) * 16));
    p.drawArc(rect, start, span);
}

}  // namespace

Knob::Knob(const KnobSpec& spec, QColor accent, QWidget* parent)
    : QWidget(parent), spec_(spec), accent_(accent), value_(spec.start), knobValue_(spec.start) {
    setObjectName(spec.name);
    setAccessibleName(spec.accessibleName);
    setFixedSize(kKnobSize, kKnobSize);
    setCursor(Qt::SizeVerCursor);
    setFocusPolicy(Qt::StrongFocus);
}

Knob::~Knob() { endDrag(); }

QSize Knob::sizeHint() const { return {kKnobSize, kKnobSize}; }

void Knob::setValue(double value) {
    if (!std::isfinite(value)) return;
    const double step = spec_.controlStep;
    value_ = std::clamp(std::round(value / step) * step, spec_.minimum, spec_.maximum);
    announceValue(this);
}

double Knob::angleDegrees() const { return knobAngleDegrees(knobValue_, spec_.minimum, spec_.maximum); }

void Knob::setFromControl() {
    knobValue_ = value_;
    update();
}

void Knob::changeTo(double value) {
    knobValue_ = clampAndQuantise(spec_, value);
    value_ = knobValue_;
    update();
    announceValue(this);
    emit valueChanged(value_);
}

void Knob::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    if (!dragging_) QApplication::setOverrideCursor(Qt::SizeVerCursor);
    dragging_ = true;
    dragStartY_ = event->globalPosition().y();
    dragStartValue_ = knobValue_;
    event->accept();
}

void Knob::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    changeTo(knobDragValue(spec_, dragStartValue_, dragStartY_, event->globalPosition().y()));
    event->accept();
}

void Knob::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) endDrag();
    event->accept();
}

void Knob::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    changeTo(spec_.minimum);
    // The second press may have begun a drag: it goes on from the minimum.
    dragStartY_ = event->globalPosition().y();
    dragStartValue_ = knobValue_;
    event->accept();
}

void Knob::wheelEvent(QWheelEvent* event) {
    // Qt reports the wheel turned up (away from the user) as a positive
    // vertical angle; a horizontal or zero turn counts as down.
    changeTo(knobWheelValue(spec_, knobValue_, event->angleDelta().y() > 0));
    // Not consumed: the window's wheel navigation sees it too.
    event->ignore();
}

void Knob::keyPressEvent(QKeyEvent* event) {
    const double page = (spec_.maximum - spec_.minimum) / 10;
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Right: changeTo(knobWheelValue(spec_, knobValue_, true)); break;
        case Qt::Key_Down:
        case Qt::Key_Left: changeTo(knobWheelValue(spec_, knobValue_, false)); break;
        case Qt::Key_PageUp: changeTo(knobValue_ + page); break;
        case Qt::Key_PageDown: changeTo(knobValue_ - page); break;
        case Qt::Key_Home: changeTo(spec_.minimum); break;
        case Qt::Key_End: changeTo(spec_.maximum); break;
        default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void Knob::hideEvent(QHideEvent* event) {
    endDrag();
    QWidget::hideEvent(event);
}

// The window's deactivation reaches its children (a change of activation
// reaches only the window itself): the release of a drag will not come.
bool Knob::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) endDrag();
    return QWidget::event(event);
}

void Knob::endDrag() {
    if (!dragging_) return;
    dragging_ = false;
    QApplication::restoreOverrideCursor();
}

void Knob::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPointF centre = bounds.center();
    const double angle = angleDegrees();

    // Value track around the cap: the full sweep faint, the set part lit.
    const QRectF track = bounds.adjusted(2, 2, -2, -2);
    QPen trackPen(QColor(0, 0, 0, 110), 3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(trackPen);
    drawArc(p, track, -135, 135);
    if (angle > -135) {
        trackPen.setColor(accent_);
        p.setPen(trackPen);
        drawArc(p, track, -135, angle);
    }

    // The cap: a dark dome with a light rim at the top.
    const QRectF cap = bounds.adjusted(7, 7, -7, -7);
    QRadialGradient dome(cap.center() - QPointF(0, cap.height() * 0.25), cap.width() * 0.75);
    dome.setColorAt(0, QColor("#55555c"));
    dome.setColorAt(0.6, QColor("#2a2a30"));
    dome.setColorAt(1, QColor("#141418"));
    p.setBrush(dome);
    p.setPen(QPen(QColor(0, 0, 0, 180), 1));
    p.drawEllipse(cap);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    p.drawEllipse(cap.adjusted(1.5, 1.5, -1.5, -1.5));

    // The pointer.
    const double radius = cap.width() / 2;
    p.setPen(QPen(QColor("#f4f4f5"), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(polar(centre, radius * 0.25, angle), polar(centre, radius * 0.85, angle));

    if (hasFocus()) drawFocusRing(p, QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), FocusRingShape::Round);
}

namespace {

// Assistive technology sees a knob as a dial with a settable value; setting
// it there is a change made on the knob.
class KnobAccessible : public AccessibleValueWidget {
public:
    explicit KnobAccessible(Knob* knob) : AccessibleValueWidget(knob, QAccessible::Dial) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::fromStdString(knobDisplayText(knob()->spec().id, knob()->value()));
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return knob()->value(); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (ok) knob()->changeTo(v);
    }
    QVariant maximumValue() const override { return knob()->spec().maximum; }
    QVariant minimumValue() const override { return knob()->spec().minimum; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    Knob* knob() const { return static_cast<Knob*>(widget()); }
};

}  // namespace

void installKnobAccessibility() { installAccessibleInterface<Knob, KnobAccessible>(); }

}  // namespace norv
