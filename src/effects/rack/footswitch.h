#pragma once
// The bypass pedal's round 60 px footswitch, labelled "ON" whatever its state,
// that looks pressed while the pointer holds it. A toggle for assistive
// technology whose checked state mirrors the bypass; a click does not flip it
// by itself: the bypass control does.
#include <QAbstractButton>

namespace norv {

class Footswitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Footswitch(QWidget* parent = nullptr);

    static constexpr int kDiameter = 60;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
};

}  // namespace norv
