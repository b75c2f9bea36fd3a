// The sample panel's buttons: import, delete the sample, clear the slices.
#include <QFrame>
#include <QPushButton>

#include "app/startup_hooks.h"
#include "app/ui.h"
#include "editor/editor_actions.h"
#include "editor/sample_import.h"
#include "editor/waveform/waveform_view.h"
#include "io/file_service.h"

namespace norv {
namespace {

void askAndDeleteSample() {
    if (!confirm("Delete sample? This will clear all slices.")) return;
    // The sample leaves the state first; the panel and the waveform are then cleared to match.
    deleteSample();
    ui().sampleInfo->hide();
    clearWaveform();
}

void askAndClearSlices() {
    if (confirm("Clear all slices?")) clearAllSlices();
}

}  // namespace

// The buttons are used without a null check, so ui() must hold them before this runs. Each is also
// the context of its own connection, which ends when the button is destroyed.
void wireSampleControls() {
    const Ui& controls = ui();
    QObject::connect(controls.audioFile, &QPushButton::clicked, controls.audioFile, [] { importAudioFile(); });
    QObject::connect(controls.deleteSampleBtn, &QPushButton::clicked, controls.deleteSampleBtn,
                     [] { askAndDeleteSample(); });
    QObject::connect(controls.clearBtn, &QPushButton::clicked, controls.clearBtn, [] { askAndClearSlices(); });
}

}  // namespace norv
