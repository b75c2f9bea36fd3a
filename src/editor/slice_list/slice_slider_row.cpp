/*
 * Builds a caption, a slider and a read-out in one line and turns the slider's signals into the
 * onMoved and onCommitted callbacks. The slider is replaced by a new one when its maximum changes,
 * so its connections are made in makeSlider, which serves the constructor and setMaximum alike.
 */
#include "editor/slice_list/slice_slider_row.h"

#include <QBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {
constexpr int kCaptionWidth = 50;
constexpr int kReadoutWidth = 54;
}  // namespace

SliceSliderRow::SliceSliderRow(const QString& caption, double minimum, double maximum, double step,
                               double shownFactor, QWidget* parent)
    : QWidget(parent), shownFactor_(shownFactor) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* label = makeLabel({}, caption, "sliceCaption");
    label->setFixedWidth(kCaptionWidth);
    row->addWidget(label);
    readout_ = makeLabel({}, {}, "sliceReadout");
    readout_->setMinimumWidth(kReadoutWidth);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(readout_);
    // Comes last: makeSlider reads the caption from layout item 0 and puts the slider at index 1,
    // before the read-out.
    makeSlider(minimum, maximum, step);
}

// The old slider's value is not carried over, so showValue has to follow a change of range.
void SliceSliderRow::makeSlider(double minimum, double maximum, double step) {
    auto* slider = new ValueSlider(minimum, maximum, step, minimum);
    slider->setAccessibleName(static_cast<QLabel*>(layout()->itemAt(0)->widget())->text());
    slider->setShownScale(shownFactor_);
    connect(slider, &ValueSlider::sliderPressed, this, [this, slider] { pressedValue_ = slider->realValue(); });
    connect(slider, &ValueSlider::realValueChanged, this, [this, slider](double value) {
        if (onMoved) onMoved(value);
        if (!slider->isSliderDown() && onCommitted) onCommitted(value);
    });
    connect(slider, &ValueSlider::sliderReleased, this, [this, slider] {
        const double value = slider->realValue();
        // A drag from 0.5 to 0.8 and back to 0.5 reports its movements but no commit.
        if (value != pressedValue_ && onCommitted) onCommitted(value);
    });
    auto* row = static_cast<QHBoxLayout*>(layout());
    if (slider_) {
        row->replaceWidget(slider_, slider);
        delete slider_;
    } else {
        row->insertWidget(1, slider, 1);
    }
    slider_ = slider;
}

void SliceSliderRow::showValue(double value, const QString& readout) {
    // A handle the user holds stays under the pointer.
    if (!slider_->isSliderDown()) {
        // Without the blocker, realValueChanged would reach the callbacks and a value merely shown
        // would count as one the user had set.
        const QSignalBlocker quiet(slider_);
        slider_->setRealValue(value);
    }
    if (readout_->text() != readout) readout_->setText(readout);
}

void SliceSliderRow::setMaximum(double maximum) {
    // Keeping the slider when the range is the same matters: a new one would break off a drag in
    // progress and lose the keyboard focus.
    if (maximum == slider_->realMaximum()) return;
    makeSlider(slider_->realMinimum(), maximum, slider_->realStep());
}

}  // namespace norv
