// The sample panel's buttons: import, delete the sample, clear the slices.
#include <QFrame>
#include <QPushButton>

#include "app/startup_hooks.h"
#include "app/state.h"
#include "app/ui.h"
#include "app/views.h"
#include "editor/sample_import.h"
#include "editor/sample_resets.h"
#include "editor/slice_refresh.h"
#include "editor/waveform_view.h"
#include "io/file_service.h"

namespace norv {
namespace {

void deleteSample() {
    if (!confirm("Delete sample? This will clear all slices.")) return;
    removeSample(state);
    ui().sampleInfo->hide();
    updateSlicesList();
    initSequencerGrid();
    clearWaveform();
}

void clearAllSlices() {
    if (!confirm("Clear all slices?")) return;
    clearSlices(state);
    refreshAfterSliceListChange();
}

}  // namespace

void wireSampleControls() {
    const Ui& controls = ui();
    QObject::connect(controls.audioFile, &QPushButton::clicked, controls.audioFile, [] { importAudioFile(); });
    QObject::connect(controls.deleteSampleBtn, &QPushButton::clicked, controls.deleteSampleBtn,
                     [] { deleteSample(); });
    QObject::connect(controls.clearBtn, &QPushButton::clicked, controls.clearBtn, [] { clearAllSlices(); });
}

}  // namespace norv
