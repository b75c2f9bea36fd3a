#include "widgets/value_slider.h"

#include <cmath>

namespace norv {

ValueSlider::ValueSlider(double minimum, double maximum, double step, double start, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), minimum_(minimum), maximum_(maximum), step_(step) {
    setRange(0, static_cast<int>(std::lround((maximum - minimum) / step)));
    setSingleStep(1);
    setPageStep(1);
    setRealValue(start);
    connect(this, &QSlider::valueChanged, this, [this] { emit realValueChanged(realValue()); });
}

double ValueSlider::realValue() const {
    // Whole-step arithmetic keeps 0.1 + 8 * 0.05 at 0.5, not 0.50000000000000011.
    double v = minimum_ + value() * step_;
    double scale = std::pow(10.0, 6);
    return std::round(v * scale) / scale;
}

void ValueSlider::setRealValue(double value) {
    setValue(static_cast<int>(std::lround((value - minimum_) / step_)));
}

}  // namespace norv
