#pragma once
// One parameter row of a slice-list entry: caption, slider and read-out. The
// row reports movements while the handle is held and one commit when the
// value has changed by the time it is released; a step from the keyboard or
// a click on the groove is a movement and a commit at once. Showing a value
// reports nothing.
#include <QWidget>

#include <functional>

class QLabel;

namespace norv {

class ValueSlider;

class SliceSliderRow : public QWidget {
public:
    // The read-out shows the value times `shownFactor` (volume as a
    // percentage, edges in milliseconds).
    SliceSliderRow(const QString& caption, double minimum, double maximum, double step, double shownFactor = 1,
                   QWidget* parent = nullptr);

    std::function<void(double)> onMoved;
    std::function<void(double)> onCommitted;

    // The slider's position and the read-out's text; the range's maximum
    // changes only for the Start and End rows, with the sample.
    void showValue(double value, const QString& readout);
    void setMaximum(double maximum);

    ValueSlider* slider() const { return slider_; }
    QLabel* readout() const { return readout_; }

private:
    void makeSlider(double minimum, double maximum, double step);

    ValueSlider* slider_ = nullptr;
    QLabel* readout_;
    double shownFactor_;
    double pressedValue_ = 0;
};

}  // namespace norv
