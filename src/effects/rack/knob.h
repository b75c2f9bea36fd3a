#pragma once
// A rotary knob drawn with QPainter. It is the value control of its effect
// setting (objectName as in the knob table) and keeps its own value beside the
// control's: drags and wheel turns start from its own value, and every change
// made on the knob is written to the control and announced by valueChanged.
// Focused (by Tab or a click), it turns with the arrow keys (a wheel step),
// Page Up and Page Down (a tenth of the range), Home and End (the bounds), and
// shows a ring in the brand colour.
#include <QColor>
#include <QWidget>

#include "effects/rack_logic.h"

namespace norv {

class Knob : public QWidget {
    Q_OBJECT
public:
    explicit Knob(const KnobSpec& spec, QColor accent, QWidget* parent = nullptr);
    ~Knob() override;

    const KnobSpec& spec() const { return spec_; }

    // The control's value.
    double value() const { return value_; }
    // Sets the control alone, as code that restores settings does: clamped
    // to the bounds and snapped to what the control accepts; no change
    // handling runs and the knob does not turn (see setFromControl).
    void setValue(double value);

    // The knob's own value, which its angle shows.
    double knobValue() const { return knobValue_; }
    double angleDegrees() const;
    // The knob takes the control's value as its own and turns to it.
    void setFromControl();

    // A change made on the knob (drag, wheel, double-click, assistive
    // technology): clamped and quantised, stored as the knob's own value,
    // written to the control, then valueChanged.
    void changeTo(double value);

    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

private:
    void endDrag();

    const KnobSpec& spec_;
    QColor accent_;
    double value_;
    double knobValue_;
    bool dragging_ = false;
    double dragStartY_ = 0;
    double dragStartValue_ = 0;
};

// Makes the knobs visible to assistive technology as value controls (name,
// current value, bounds, settable). Installed once; harmless to repeat.
void installKnobAccessibility();

}  // namespace norv
