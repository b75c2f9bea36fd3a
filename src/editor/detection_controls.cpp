#include "editor/detection_controls.h"

#include <QLabel>
#include <QPushButton>

#include "app/startup_hooks.h"
#include "app/state.h"
#include "app/ui.h"
#include "app/value_slider.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_resets.h"
#include "editor/slice_refresh.h"
#include "editor/transient_detection.h"

namespace norv {

void detectTransients() {
    if (!state.audioBuffer) return;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    replaceSlices(state, findTransientSlices(sample.getChannelData(0), sample.length(), sample.sampleRate(),
                                             ui().sensitivity->realValue()));
    refreshAfterSliceListChange();
}

void wireDetectionControls() {
    const Ui& controls = ui();
    QObject::connect(controls.sensitivity, &ValueSlider::realValueChanged, controls.sensitivity, [](double value) {
        ui().sensitivityValue->setText(QString::fromStdString(sensitivityReadout(value)));
    });
    QObject::connect(controls.detectBtn, &QPushButton::clicked, controls.detectBtn, [] { detectTransients(); });
}

}  // namespace norv
