#pragma once
// The bypass pedal's round 60 px footswitch, labelled "ON" whatever its state,
// that looks pressed while the pointer holds it. A checkable button whose
// checked state is the bypass: a click or the accessible Toggle action flips
// it and reports toggled. Tab reaches it (Space flips it) and it shows a ring
// while focused.
#include <QAbstractButton>

namespace norv {

class Footswitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Footswitch(QWidget* parent = nullptr);

    static constexpr int kDiameter = 60;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace norv
