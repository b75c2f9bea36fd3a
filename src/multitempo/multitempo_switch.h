#pragma once
// A card's on/off switch: a 30 by 16 px pill with a white 12 px knob, grey
// with the knob at the left when off, in the success colour with the knob
// 14 px further right when on. A checkable button, so it answers clicks, the
// space key and the accessible Toggle action alike (all emit `toggled`).
#include <QAbstractButton>

namespace norv {

class MultiTempoSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit MultiTempoSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace norv
