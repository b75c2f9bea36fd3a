#pragma once
// The reverb pedal's selector, drawn in the pedal's colours: a dark rounded
// field with the chosen entry and a small arrow. Its list is a plain combo
// box list in the pedal's colours, with the theme's border.
#include <QColor>
#include <QComboBox>

namespace norv {

class ModeSelector : public QComboBox {
    Q_OBJECT
public:
    explicit ModeSelector(QColor textColour, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColour_;
};

}  // namespace norv
