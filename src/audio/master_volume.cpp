/*
 * Reads and sets the master volume through its slider while the interface has one, and through a
 * held value otherwise; once wired, slider changes refresh the percentage read-out and redraw the
 * waveform.
 */
#include "audio/master_volume.h"

#include <QLabel>
#include <QString>

#include <algorithm>
#include <cmath>

#include "app/ui.h"
#include "app/value_slider.h"
#include "app/views.h"

namespace norv {

namespace {

double heldValue = kStartMasterVolume;

void showMasterVolume() {
    if (QLabel* readOut = ui().volumeValue) readOut->setText(QString::number(std::lround(masterVolume() * 100)));
}

}  // namespace

double masterVolume() {
    if (const ValueSlider* control = ui().masterVolume) return control->realValue();
    return heldValue;
}

void setMasterVolume(double value) {
    if (ValueSlider* control = ui().masterVolume) {
        control->setRealValue(value);
    } else {
        heldValue = std::clamp(value, 0.0, 1.0);
    }
}

void wireOutputControls() {
    ValueSlider* control = ui().masterVolume;
    if (!control) return;
    QObject::connect(control, &ValueSlider::realValueChanged, control, [] {
        showMasterVolume();
        drawWaveform();
    });
    // The connection covers later changes alone, so the starting value is shown here: 0.256 reads
    // 26.
    showMasterVolume();
}

}  // namespace norv
