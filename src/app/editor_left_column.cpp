/*
 * Builds the left column of the editor: audio file, transient sensitivity, MIDI mode and, at the
 * bottom, the MIDI status. Each of these builders receives the column's layout, appends its own
 * box and stores its widgets in the Ui, so the order of the calls is the order on screen. The
 * status builder puts a stretch before its box and therefore has to run last. Nothing is connected
 * to signals here; texts and checked states are just starting values.
 */
#include "app/editor_columns.h"

#include "widgets/elided_label.h"
#include "app/ui.h"
#include "widgets/value_slider.h"
#include "widgets/widget_helpers.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace norv {
namespace {

// Appends a titled box to the column and returns it, so the caller can add its controls below the
// title.
QWidget* section(QBoxLayout* column, const QString& title) {
    auto* box = makeContainer({}, nullptr, false, 8);
    box->layout()->addWidget(makeSectionTitle(title));
    column->addWidget(box);
    return box;
}

// A height of 0, the default, leaves the buttons at their natural height; another value fixes them
// all to it.
QWidget* buttonRow(std::initializer_list<QPushButton*> buttons, int height = 0) {
    auto* row = makeContainer({}, nullptr, true, 6);
    for (QPushButton* b : buttons) {
        if (height) b->setFixedHeight(height);
        row->layout()->addWidget(b);
    }
    return row;
}

// "File:", "Duration:" and "Sample Rate:" with their values and units.
QFrame* buildSampleInfo(Ui& ui) {
    auto* panel = new QFrame;
    panel->setObjectName("sampleInfo");
    setRole(panel, "box");
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Names the label it is given, puts it with its unit into the second grid column and returns
    // it for storing in the Ui. An ElidedLabel passed in comes back as a plain QLabel pointer.
    auto addFact = [&](int row, const QString& caption, QLabel* value, const char* name, const QString& unit) {
        // The unit decides the role: "File:" has none and gets "value", while "Duration:" with "s"
        // gets "numericValue".
        setUpLabel(value, name, {}, unit.isEmpty() ? "value" : "numericValue");
        grid->addWidget(makeLabel({}, caption, "caption"), row, 0);
        auto* valueRow = makeContainer({}, nullptr, true, 0);
        valueRow->layout()->addWidget(value);
        if (!unit.isEmpty()) valueRow->layout()->addWidget(makeLabel({}, unit, "numericValue"));
        // Without the stretch, spare width could open a gap between the number and its unit.
        static_cast<QBoxLayout*>(valueRow->layout())->addStretch(1);
        grid->addWidget(valueRow, row, 1);
        return value;
    };
    // The file name is cut to the column's width; its tooltip holds it whole.
    ui.fileName = addFact(0, "File:", new ElidedLabel, "fileName", {});
    ui.duration = addFact(1, "Duration:", new QLabel, "duration", "s");
    ui.sampleRate = addFact(2, "Sample Rate:", new QLabel, "sampleRate", "Hz");
    ui.deleteSampleBtn = makeButton("deleteSampleBtn", "🗑 Delete");
    setRole(ui.deleteSampleBtn, "danger");
    // Row 3, spanning both columns, below the three facts in rows 0 to 2.
    grid->addWidget(ui.deleteSampleBtn, 3, 0, 1, 2);
    // The values take the spare width, and the captions keep what they need.
    grid->setColumnStretch(1, 1);
    // Starts hidden, as the labels have no text yet; whoever fills them has to show the panel.
    panel->hide();
    return panel;
}

void buildAudioFileSection(Ui& ui, QBoxLayout* column) {
    auto* box = section(column, "Audio File");
    ui.audioFile = makeButton("audioFile", "+ Import");
    ui.recBtn = makeButton("recBtn", "● REC");
    setRole(ui.recBtn, "record");
    // Both buttons are fixed to 40 px, so they stay level.
    box->layout()->addWidget(buttonRow({ui.audioFile, ui.recBtn}, 40));

    ui.micSelect = new QComboBox;
    ui.micSelect->setObjectName("micSelect");
    ui.micSelect->setAccessibleName("Microphone");
    ui.micSelect->addItem("🎙 Default Microphone", QString());
    // Long device names must not widen the column.
    ui.micSelect->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With this policy the width hint comes from eight characters and the icon, not from the
    // longest entry.
    ui.micSelect->setMinimumContentsLength(8);
    box->layout()->addWidget(ui.micSelect);

    ui.sampleInfo = buildSampleInfo(ui);
    box->layout()->addWidget(ui.sampleInfo);
}

void buildSensitivitySection(Ui& ui, QBoxLayout* column) {
    auto* box = section(column, "Transient Sensitivity");
    ui.sensitivity = new ValueSlider(0.1, 1, 0.05, 0.5);
    ui.sensitivity->setObjectName("sensitivity");
    ui.sensitivity->setAccessibleName("Transient sensitivity");
    // Written by hand to match the slider's 0.5; a change to one needs the other changed too.
    ui.sensitivityValue = makeLabel("sensitivityValue", "50%", "readout");
    // The minimum width and right alignment steady the row: a shorter text leaves its room unused
    // on the left instead of handing it to the slider.
    ui.sensitivityValue->setMinimumWidth(36);
    ui.sensitivityValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* sliderRow = makeContainer({}, nullptr, true, 8);
    sliderRow->layout()->addWidget(ui.sensitivity);
    sliderRow->layout()->addWidget(ui.sensitivityValue);
    box->layout()->addWidget(sliderRow);

    ui.detectBtn = makeButton("detectBtn", "Auto Detect");
    setRole(ui.detectBtn, "primary");
    ui.clearBtn = makeButton("clearBtn", "Clear");
    setRole(ui.clearBtn, "danger");
    ui.exportBtn = makeButton("exportBtn", "Export WAV");
    box->layout()->addWidget(ui.detectBtn);
    // No height is passed, so these two keep their natural height, unlike the import and record
    // buttons.
    box->layout()->addWidget(buttonRow({ui.clearBtn, ui.exportBtn}));
}

void buildMidiModeSection(Ui& ui, QBoxLayout* column) {
    auto* box = section(column, "MIDI Mode");
    ui.midiModeTrigger = makeButton("midiModeTrigger", "Trigger");
    ui.midiModeSampler = makeButton("midiModeSampler", "Sampler");
    // A QButtonGroup is exclusive by default, so checking one mode unchecks the other. It is not a
    // widget and appears in no layout; the box owns it as its parent.
    auto* group = new QButtonGroup(box);
    for (QPushButton* b : {ui.midiModeTrigger, ui.midiModeSampler}) {
        b->setCheckable(true);
        setRole(b, "segment");
        group->addButton(b);
    }
    // An exclusive group does not check a button by itself, so the starting mode is set here. The
    // hint below is worded for this choice and has to change with the mode.
    ui.midiModeTrigger->setChecked(true);
    box->layout()->addWidget(buttonRow({ui.midiModeTrigger, ui.midiModeSampler}));
    ui.midiModeHint = makeLabel("midiModeHint", "Each key triggers a different slice", "hint");
    ui.midiModeHint->setWordWrap(true);
    box->layout()->addWidget(ui.midiModeHint);
}

// The MIDI status, pinned to the bottom of the column.
void buildMidiStatus(Ui& ui, QBoxLayout* column) {
    auto* box = makeContainer("midiStatus", "box", false, 4);
    box->layout()->setContentsMargins(8, 8, 8, 8);
    ui.midiStatusDot = makeLabel("midiStatusDot", {}, "statusDot");
    // The label has no text, so its size must be fixed for the dot to take up any room.
    ui.midiStatusDot->setFixedSize(8, 8);
    ui.midiStatusText = makeLabel("midiStatusText", "MIDI: Disconnected", "statusText");
    auto* line = makeContainer({}, nullptr, true, 8);
    line->layout()->addWidget(ui.midiStatusDot);
    line->layout()->addWidget(ui.midiStatusText);
    static_cast<QBoxLayout*>(line->layout())->addStretch(1);
    box->layout()->addWidget(line);
    ui.midiDeviceInfo = makeLabel("midiDeviceInfo", {}, "hint");
    // Wrapping lets a long text grow downwards instead of widening the column.
    ui.midiDeviceInfo->setWordWrap(true);
    box->layout()->addWidget(ui.midiDeviceInfo);
    // Takes the free height and so pushes the status to the bottom. When the sections fill the
    // view, it shrinks to nothing and the status scrolls with them.
    column->addStretch(1);
    column->addWidget(box);
}

}  // namespace

QScrollArea* buildEditorLeftColumn(Ui& ui) {
    auto* content = makeContainer("editorLeft", "sideColumn", false, 20);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(8, 16, 8, 12);
    buildAudioFileSection(ui, column);
    buildSensitivitySection(ui, column);
    buildMidiModeSection(ui, column);
    buildMidiStatus(ui, column);
    // The area is returned without a parent, so the caller has to place it; the Ui keeps the same
    // pointer.
    ui.leftColumn = makeScrollArea(content, Scroll::Vertical);
    ui.leftColumn->setObjectName("leftColumn");
    return ui.leftColumn;
}

}  // namespace norv
