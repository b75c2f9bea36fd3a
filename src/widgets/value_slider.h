#pragma once
// A horizontal slider over real values: QSlider counts whole steps, this one
// maps them onto [minimum, maximum] in steps of `step` and reports the real
// value. Assistive technology reads and sets it in the units its read-out
// shows: shown = offset + factor × real value (a volume of 0.7 read as 70).
// The wheel moves it only while it has the focus: a wheel turned over it on
// the way elsewhere goes on to what lies under it (a scrolling column).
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

    // How the read-out shows a real value (factor 1, offset 0 unless set).
    void setShownScale(double factor, double offset = 0);
    double shown(double realValue) const { return offset_ + factor_ * realValue; }
    double realFromShown(double shownValue) const { return (shownValue - offset_) / factor_; }
    double shownStep() const;

signals:
    void realValueChanged(double value);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    double minimum_;
    double maximum_;
    double step_;
    double factor_ = 1;
    double offset_ = 0;
};

}  // namespace norv
