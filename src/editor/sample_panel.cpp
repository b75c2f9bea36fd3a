// The sample panel: name, duration and rate of the current sample.
#include <QFrame>
#include <QLabel>

#include "model/state.h"
#include "app/ui.h"
#include "app/views.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_info_text.h"

namespace norv {

void updateSampleInfo(const QString& filename) {
    const Ui& controls = ui();
    if (!state.audioBuffer || !controls.sampleInfo) return;
    controls.fileName->setText(sampleDisplayName(filename));
    controls.fileName->setToolTip(filename);
    controls.duration->setText(sampleDurationValue(state.audioBuffer->duration()));
    controls.sampleRate->setText(sampleRateValue(state.audioBuffer->sampleRate()));
    controls.sampleInfo->show();
}

}  // namespace norv
