/*
 * Builds the section's widgets and connects each to its editor action. Auto Detect takes one of
 * two paths: the threshold detector runs directly in the click, while the spectral one computes
 * onsets on a worker and adopts them in a completion callback. Both read the slider at the moment
 * of the click. The spectral path shares the sample and the result vector between worker and
 * callback, so neither depends on the click handler still running.
 */
#include "editor/detection_section.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/spectral_onsets.h"
#include "model/state.h"
#include "editor/grid_controls.h"
#include "editor/transient_detection.h"
#include "io/file_service.h"
#include "io/slice_export.h"
#include "widgets/background_work.h"
#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

// Off the window's thread, Auto Detect waiting meanwhile: on a long sample
// the spectra take longer than a frame of the window.
void detectSpectralOnsets(QPushButton* detect, double sensitivity) {
    // This copy of the pointer keeps the samples alive for the worker even if state.audioBuffer is
    // replaced meanwhile.
    std::shared_ptr<engine::AudioBuffer> sample = state.audioBuffer;
    if (!sample) return;
    // Blocks a second run while one is under way; only the completion callback below enables the
    // button again.
    detect->setEnabled(false);
    // Filled by the worker and read by the callback, both after this function may have returned,
    // hence shared ownership.
    auto onsets = std::make_shared<std::vector<double>>();
    runOffUiThread(
        [sample, sensitivity, onsets] {
            *onsets = findSpectralOnsets(sample->getChannelData(0), sample->length(), sample->sampleRate(), sensitivity);
        },
        [sample, onsets, button = QPointer<QPushButton>(detect)] {
            // The QPointer reads as null if the button was destroyed while the worker ran.
            if (button) button->setEnabled(true);
            // The sample analysed goes along with its onsets, since state.audioBuffer may hold
            // another by now.
            adoptSpectralOnsets(sample, *onsets);
        });
}

}  // namespace

QWidget* buildDetectionSection() {
    QWidget* box = makeSection("Transient Sensitivity");
    auto* sensitivity = new ValueSlider(0.1, 1, 0.05, 0.5);
    sensitivity->setObjectName("sensitivity");
    sensitivity->setAccessibleName("Transient sensitivity");
    // A value of 0.1 shows as 90 and 1 as 0.
    sensitivity->setShownScale(-100, 100);  // shown as the percentage left over
    // The text is written out because the slider got its 0.5 before the connection below existed;
    // a new start value needs a new text here.
    QLabel* readOut = makeLabel("sensitivityValue", "50%", "readout");
    readOut->setMinimumWidth(36);
    readOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(sensitivity, &ValueSlider::realValueChanged, readOut, [readOut](double value) {
        readOut->setText(QString::fromStdString(sensitivityReadout(value)));
    });
    auto* sliderRow = makeContainer({}, nullptr, true, 8);
    sliderRow->layout()->addWidget(sensitivity);
    sliderRow->layout()->addWidget(readOut);
    box->layout()->addWidget(sliderRow);

    auto* detector = new QComboBox;
    detector->setObjectName("detectorSelect");
    detector->setAccessibleName("Detector");
    detector->setToolTip("Threshold: jumps between neighbouring values. Spectral: growth of the spectrum");
    detector->addItem("Threshold");
    detector->addItem("Spectral");
    box->layout()->addWidget(detector);  // under the slider: beside it the column would widen

    QPushButton* detect = makeButton("detectBtn", "Auto Detect");
    setRole(detect, "primary");
    QObject::connect(detect, &QPushButton::clicked, detect, [sensitivity, detector, detect] {
        // Index 0 is Threshold by the order of the addItem calls above; any other index runs the
        // spectral detector.
        if (detector->currentIndex() == 0)
            detectTransients(sensitivity->realValue());
        else
            detectSpectralOnsets(detect, sensitivity->realValue());
    });
    QPushButton* clear = makeButton("clearBtn", "Clear");
    setRole(clear, "danger");
    QObject::connect(clear, &QPushButton::clicked, clear, [] {
        if (confirm("Clear all slices?")) clearAllSlices();
    });
    QPushButton* exportAll = makeButton("exportBtn", "Export WAV");
    QObject::connect(exportAll, &QPushButton::clicked, exportAll, [] { exportAllSlices(); });
    disableWhileBusy(exportAll, WorkKind::SliceExport);
    box->layout()->addWidget(detect);
    box->layout()->addWidget(buildGridControls());
    auto* snap = new QCheckBox("Snap to zero");
    snap->setObjectName("snapToZero");
    snap->setAccessibleName("Snap to zero");
    snap->setToolTip("Move new and moved slice edges to the nearest zero crossing within 5 ms");
    QObject::connect(snap, &QCheckBox::toggled, snap, [](bool on) { setSnapToZero(on); });
    box->layout()->addWidget(snap);
    box->layout()->addWidget(makeButtonRow({clear, exportAll}));
    return box;
}

}  // namespace norv
