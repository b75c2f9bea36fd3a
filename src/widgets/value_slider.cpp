/*
 * Maps real values onto whole QSlider steps and back, and gives assistive technology the same
 * values in shown units. The step count held by QSlider is the only stored position; realValue
 * computes from it each time.
 */
#include "widgets/value_slider.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "widgets/accessible_value.h"

namespace norv {
namespace {

double roundedToMillionths(double v) {
    const double scale = std::pow(10.0, 6);
    return std::round(v * scale) / scale;
}

// A slider for assistive technology: its value, bounds and step in the units
// of its read-out; setting a value there moves the slider as a key step does.
class ValueSliderAccessible : public AccessibleValueWidget {
public:
    explicit ValueSliderAccessible(ValueSlider* slider) : AccessibleValueWidget(slider, QAccessible::Slider) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return QString::number(currentValue().toDouble());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return roundedToMillionths(slider()->shown(slider()->realValue())); }
    void setCurrentValue(const QVariant& value) override {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // Text such as "inf" converts with ok set, but lround has no defined result for it.
        if (ok && std::isfinite(v)) slider()->setRealValue(slider()->realFromShown(v));
    }
    // A negative factor swaps the shown ends, so the smaller is picked here.
    QVariant minimumValue() const override { return std::min(shownEnd(false), shownEnd(true)); }
    QVariant maximumValue() const override { return std::max(shownEnd(false), shownEnd(true)); }
    QVariant minimumStepSize() const override { return slider()->shownStep(); }

private:
    ValueSlider* slider() const { return static_cast<ValueSlider*>(widget()); }
    double shownEnd(bool maximum) const {
        return roundedToMillionths(slider()->shown(maximum ? slider()->realMaximum() : slider()->realMinimum()));
    }
};

}  // namespace

ValueSlider::ValueSlider(double minimum, double maximum, double step, double start, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), minimum_(minimum), maximum_(maximum), step_(step) {
    installAccessibleInterface<ValueSlider, ValueSliderAccessible>();
    // Rounded, since a quotient just under 20 would otherwise lose the last step. The step must
    // not be 0.
    setRange(0, static_cast<int>(std::lround((maximum - minimum) / step)));
    setSingleStep(1);
    setPageStep(1);
    setFocusPolicy(Qt::StrongFocus);  // Tab and click; never the wheel
    setRealValue(start);
    connect(this, &QSlider::valueChanged, this, [this] { emit realValueChanged(realValue()); });
}

double ValueSlider::realValue() const {
    // Whole-step arithmetic keeps 0.1 + 8 * 0.05 at 0.5, not 0.50000000000000011.
    return roundedToMillionths(minimum_ + value() * step_);
}

void ValueSlider::setRealValue(double value) {
    // From 0.1 in steps of 0.05, 0.52 gives 8.4, so step 8, which reads as 0.5. QSlider clamps
    // what falls outside.
    setValue(static_cast<int>(std::lround((value - minimum_) / step_)));
}

void ValueSlider::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        // An ignored event goes on to the parent widget.
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

// The factor must not be 0: realFromShown divides by it.
void ValueSlider::setShownScale(double factor, double offset) {
    factor_ = factor;
    offset_ = offset;
}

double ValueSlider::shownStep() const { return roundedToMillionths(std::fabs(factor_ * step_)); }

}  // namespace norv
