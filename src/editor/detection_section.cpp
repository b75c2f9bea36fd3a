#include "editor/detection_section.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "editor/editor_actions.h"
#include "editor/transient_detection.h"
#include "io/file_service.h"
#include "io/slice_export.h"
#include "widgets/background_work.h"
#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"

namespace norv {

QWidget* buildDetectionSection() {
    QWidget* box = makeSection("Transient Sensitivity");
    auto* sensitivity = new ValueSlider(0.1, 1, 0.05, 0.5);
    sensitivity->setObjectName("sensitivity");
    sensitivity->setAccessibleName("Transient sensitivity");
    sensitivity->setShownScale(-100, 100);  // shown as the percentage left over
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

    QPushButton* detect = makeButton("detectBtn", "Auto Detect");
    setRole(detect, "primary");
    QObject::connect(detect, &QPushButton::clicked, detect,
                     [sensitivity] { detectTransients(sensitivity->realValue()); });
    QPushButton* clear = makeButton("clearBtn", "Clear");
    setRole(clear, "danger");
    QObject::connect(clear, &QPushButton::clicked, clear, [] {
        if (confirm("Clear all slices?")) clearAllSlices();
    });
    QPushButton* exportAll = makeButton("exportBtn", "Export WAV");
    QObject::connect(exportAll, &QPushButton::clicked, exportAll, [] { exportAllSlices(); });
    disableWhileBusy(exportAll, WorkKind::SliceExport);
    box->layout()->addWidget(detect);
    box->layout()->addWidget(makeButtonRow({clear, exportAll}));
    return box;
}

}  // namespace norv
