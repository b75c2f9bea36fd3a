#pragma once
// A pedal's lamp: a 10 px round light, lit in its pedal's colours (centre,
// rim and glow) or dark grey. A checkable button whose checked state is
// whether it is lit: a click or the accessible Toggle action flips it and
// reports toggled, which asks for the effect to be switched; setLit only shows
// a state and reports nothing. Tab reaches it (Space flips it) and it shows a
// ring while focused.
#include <QAbstractButton>
#include <QColor>

namespace norv {

struct LampColours {
    QColor centre;
    QColor rim;
    QColor glow;
};

class Led : public QAbstractButton {
    Q_OBJECT
public:
    Led(LampColours colours, int lampSize, QWidget* parent = nullptr);

    bool isLit() const { return isChecked(); }
    void setLit(bool lit);

    // The widget is larger than the lamp, to hold its glow.
    static constexpr int kGlowMargin = 6;
    QRect lampRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LampColours colours_;
    int lampSize_;
};

}  // namespace norv
