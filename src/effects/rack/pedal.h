#pragma once
// One drawn effect pedal: a rounded body in its two-colour gradient, four
// screws, the title in small bold capitals and, for effect pedals, the lamp
// at the top right. The controls go into contentLayout().
#include <QColor>
#include <QString>
#include <QWidget>

#include "effects/rack/led.h"

class QBoxLayout;

namespace norv {

struct PedalLook {
    QString title;
    QColor bodyTop;
    QColor bodyBottom;
    QColor titleColour;
    bool hasLamp;
    LampColours lamp;  // unused without a lamp
};

class Pedal : public QWidget {
    Q_OBJECT
public:
    explicit Pedal(const PedalLook& look, QWidget* parent = nullptr);

    const PedalLook& look() const { return look_; }
    Led* lamp() const { return lamp_; }  // null for the bypass pedal
    QBoxLayout* contentLayout() const { return content_; }

    static constexpr int kCornerRadius = 10;
    static constexpr int kLampSize = 10;
    static constexpr int kLampTop = 8;
    static constexpr int kLampRight = 24;  // from the right edge to the lamp's

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PedalLook look_;
    Led* lamp_ = nullptr;
    QBoxLayout* content_;
};

}  // namespace norv
