/*
 * Ties the volume slider, its percentage label and the waveform to the master volume. Moving the
 * slider only stores the value; the label and the redraw are handled on Change::MasterVolume,
 * which also brings the slider to a value set elsewhere.
 */
#include <QLabel>
#include <QString>

#include <cmath>

#include "app/startup_hooks.h"
#include "app/ui.h"
#include "app/views.h"
#include "audio/master_volume.h"
#include "widgets/follow_changes.h"
#include "widgets/value_slider.h"

namespace norv {

void wireOutputControls() {
    ValueSlider* control = ui().masterVolume;
    if (!control) return;
    control->setRealValue(masterVolume());
    auto show = [] {
        if (QLabel* readOut = ui().volumeValue) readOut->setText(QString::number(std::lround(masterVolume() * 100)));
    };
    QObject::connect(control, &ValueSlider::realValueChanged, control, [](double value) { setMasterVolume(value); });
    followChanges(control, {Change::MasterVolume}, [control, show](Change) {
        control->setRealValue(masterVolume());
        show();
        drawWaveform();
    });
    show();
}

}  // namespace norv
