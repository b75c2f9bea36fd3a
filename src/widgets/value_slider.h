#pragma once
// A horizontal slider over real values: QSlider counts whole steps, this one
// maps them onto [minimum, maximum] in steps of `step` and reports the real
// value.
#include <QSlider>

namespace norv {

class ValueSlider : public QSlider {
    Q_OBJECT
public:
    ValueSlider(double minimum, double maximum, double step, double start, QWidget* parent = nullptr);

    double realValue() const;
    void setRealValue(double value);  // snapped to the nearest step, clamped
    double realMinimum() const { return minimum_; }
    double realMaximum() const { return maximum_; }
    double realStep() const { return step_; }

signals:
    void realValueChanged(double value);

private:
    double minimum_;
    double maximum_;
    double step_;
};

}  // namespace norv
