#pragma once
// The output meter beside the master volume: two bars (left above right)
// showing the peaks of what the output gives out, each with its held peak,
// and the clip light. The meter reads the output at the display's frame rate
// only while it has something to show; while the output is silent and the
// bars are down it sleeps, and the first sound wakes it. Assistive technology
// reads it as a value: the held peak in dBFS.
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include "audio/output_meter.h"

namespace norv {

// The clip light: a checkable button whose checked state is whether it is
// lit. Only a clipped sample lights it; a click (or the accessible Toggle
// action) puts it out, and it cannot be lit by hand.
class ClipLight : public QAbstractButton {
    Q_OBJECT
public:
    explicit ClipLight(QWidget* parent = nullptr);
    bool isLit() const { return isChecked(); }
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class OutputMeterView : public QWidget {
    Q_OBJECT
public:
    explicit OutputMeterView(ClipLight* clipLight, QWidget* parent = nullptr);

    const MeterBallistics& ballistics() const { return ballistics_; }
    // Whether it reads the output at every display frame now.
    bool reading() const { return frames_.isActive(); }
    // The peaks reached the output: read them from now on.
    void wake();
    QSize sizeHint() const override { return {kWidth, kHeight}; }

    static constexpr int kWidth = 90;
    static constexpr int kHeight = 14;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void readFrame();

    ClipLight* clipLight_;
    MeterBallistics ballistics_;
    QTimer frames_;
    QElapsedTimer clock_;
    double shownPeakDb_ = kMeterFloorDb;
};

// The meter with its clip light, side by side; the meter wakes whenever the
// output sounds.
QWidget* buildOutputMeter();

}  // namespace norv
