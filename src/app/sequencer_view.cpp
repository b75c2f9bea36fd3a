/*
 * Builds the sequencer page: a toolbar of two rows above a grid area that scrolls both ways. One
 * SequencerControls passes through the row builders, which create the controls, set their ranges
 * and start values and record them there. No signal is connected here, and the scene button row
 * and the grid are left as empty containers.
 */
#include "app/view_builders.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>

namespace norv {
namespace {

struct SequencerControls {
    QWidget* sceneBtns = nullptr;
    QPushButton* scenePlayBtn = nullptr;
    QLabel* pendingSceneIndicator = nullptr;
    QSpinBox* bpmInput = nullptr;
    QSlider* swingSlider = nullptr;
    QComboBox* stepCountSelect = nullptr;
    QPushButton* seqClearBtn = nullptr;
    QPushButton* seqPlayBtn = nullptr;
    QPushButton* seqStopBtn = nullptr;
    QPushButton* seqExportBtn = nullptr;
    QWidget* sequencerGrid = nullptr;
};

// One entry of the step list: the label is shown, the number becomes the item's data.
struct StepChoice {
    int steps;
    const char* label;
};
// The labels count four steps to a quarter note: 16 steps make four quarters, 4/4, and 12 make
// three quarters or six eighths.
constexpr StepChoice kStepChoices[] = {
    {8, "8 — 2/4"},   {12, "12 — 3/4 / 6/8"}, {16, "16 — 4/4"},        {20, "20 — 5/4"},
    {24, "24 — 6/4"}, {28, "28 — 7/4"},       {32, "32 — 4/4 double"},
};
// Agrees with the initial stepCount of Scene and State in app/state.h. It must be one of
// kStepChoices, or the list opens on its first entry.
constexpr int kStartSteps = 16;

// Row one: scenes, the scene chain and the queued-scene read-out.
QWidget* buildSceneRow(SequencerControls& ui) {
    auto* row = makeContainer("sceneRow", nullptr, true, 8);
    auto* layout = static_cast<QBoxLayout*>(row->layout());
    layout->addWidget(makeLabel({}, "Scene", "caption"));
    // Only the container is made here; no button is put into it.
    ui.sceneBtns = makeContainer("sceneBtns", nullptr, true, 4);
    layout->addWidget(ui.sceneBtns);
    ui.scenePlayBtn = makeButton("scenePlayBtn", "▶", "Play all filled scenes sequentially");
    ui.scenePlayBtn->setToolTip("Play all filled scenes sequentially");
    setRole(ui.scenePlayBtn, "transport");
    layout->addWidget(ui.scenePlayBtn);
    // Pushes the queued-scene read-out to the right edge, away from the scene controls.
    layout->addStretch(1);
    layout->addWidget(makeLabel({}, "Next", "caption"));
    ui.pendingSceneIndicator = makeLabel("pendingSceneIndicator", "—", "pendingScene");
    layout->addWidget(ui.pendingSceneIndicator);
    return row;
}

// Row two: tempo, swing, steps and the transport.
QWidget* buildTransportRow(SequencerControls& ui) {
    auto* row = makeContainer("sequencerTransport", nullptr, true, 8);
    auto* layout = static_cast<QBoxLayout*>(row->layout());

    ui.bpmInput = new QSpinBox;
    ui.bpmInput->setObjectName("bpmInput");
    ui.bpmInput->setAccessibleName("BPM");
    // The range has to come before the value: QSpinBox clamps to its current range, 0 to 99 by
    // default, so 120 set first would be held at 99.
    ui.bpmInput->setRange(40, 300);
    ui.bpmInput->setValue(120);
    ui.bpmInput->setButtonSymbols(QAbstractSpinBox::NoButtons);
    ui.bpmInput->setAlignment(Qt::AlignCenter);
    ui.bpmInput->setFixedWidth(64);
    setRole(ui.bpmInput, "readout");
    layout->addWidget(makeLabelled("BPM", ui.bpmInput));

    ui.swingSlider = new QSlider(Qt::Horizontal);
    ui.swingSlider->setObjectName("swingSlider");
    ui.swingSlider->setAccessibleName("Swing");
    ui.swingSlider->setRange(0, 100);
    ui.swingSlider->setValue(0);
    ui.swingSlider->setFixedWidth(120);
    layout->addSpacing(8);
    layout->addWidget(makeLabelled("SWING", ui.swingSlider));

    ui.stepCountSelect = new QComboBox;
    ui.stepCountSelect->setObjectName("stepCountSelect");
    ui.stepCountSelect->setAccessibleName("Steps");
    for (const StepChoice& c : kStepChoices) {
        // The labels hold a non-ASCII dash, hence fromUtf8. With the step count as item data, a
        // reader need not parse the text.
        ui.stepCountSelect->addItem(QString::fromUtf8(c.label), c.steps);
        // count() - 1 is the index of the item just added: 16 is the third choice, so index 2 is
        // selected.
        if (c.steps == kStartSteps) ui.stepCountSelect->setCurrentIndex(ui.stepCountSelect->count() - 1);
    }
    layout->addSpacing(8);
    layout->addWidget(makeLabelled("Steps", ui.stepCountSelect));
    // Tempo, swing and steps stay left of this stretch; the four buttons added below end up at the
    // right edge, in the order of the loop.
    layout->addStretch(1);

    ui.seqClearBtn = makeButton("seqClearBtn", "CLEAR");
    setRole(ui.seqClearBtn, "danger");
    ui.seqPlayBtn = makeButton("seqPlayBtn", "▶", "Play");
    setRole(ui.seqPlayBtn, "transport");
    ui.seqStopBtn = makeButton("seqStopBtn", "■", "Stop");
    setRole(ui.seqStopBtn, "transportStop");
    ui.seqExportBtn = makeButton("seqExportBtn", "Export");
    for (QPushButton* b : {ui.seqClearBtn, ui.seqPlayBtn, ui.seqStopBtn, ui.seqExportBtn}) layout->addWidget(b);
    return row;
}

}  // namespace

// The record of pointers ends with this call, but the widgets live on as children of the returned
// view and carry object names.
QWidget* buildSequencerView() {
    SequencerControls ui;
    auto* view = makeContainer("sequencer-tab", "viewBackground", false, 0);
    auto* column = static_cast<QBoxLayout*>(view->layout());

    auto* header = makeContainer("sequencerHeader", "toolbar", false, 10);
    header->layout()->setContentsMargins(16, 10, 16, 10);
    header->layout()->addWidget(buildSceneRow(ui));
    header->layout()->addWidget(buildTransportRow(ui));
    column->addWidget(header);

    ui.sequencerGrid = makeContainer("sequencerGrid", nullptr, false, 2);
    ui.sequencerGrid->layout()->setContentsMargins(16, 12, 16, 12);
    auto* area = makeScrollArea(ui.sequencerGrid, Scroll::Both);
    area->setObjectName("sequencerGridArea");
    // Factor 1 hands the grid area the height the toolbar leaves.
    column->addWidget(area, 1);
    return view;
}

}  // namespace norv
