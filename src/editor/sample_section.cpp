/*
 * Builds the import button and a framed grid of captions and values, and keeps that grid in step
 * with the global state. Nothing hands the panel a sample: its constructor subscribes to the
 * SampleReplaced change, and each such change makes it read the sample, its name and its file name
 * from `state` again. Delete asks for confirmation before it calls into the editor actions.
 */
#include "editor/sample_section.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/sample_import.h"
#include "editor/sample_info_text.h"
#include "io/file_service.h"
#include "model/state.h"
#include "widgets/background_work.h"
#include "widgets/elided_label.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

void askAndDeleteSample() {
    if (confirm("Delete sample? This will clear all slices.")) deleteSample();
}

}  // namespace

QPushButton* makeImportButton() {
    auto* button = makeButton("audioFile", "+ Import");
    // The width is read at the click, when the button sits in its window and the window has its
    // current size.
    QObject::connect(button, &QPushButton::clicked, button, [button] { importAudioFile(button->window()->width()); });
    disableWhileBusy(button, WorkKind::Import);
    return button;
}

SamplePanel::SamplePanel() : fileName_(new ElidedLabel), duration_(new QLabel), sampleRate_(new QLabel) {
    setObjectName("sampleInfo");
    setRole(this, "box");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Adds one row: caption in column 0, value and unit in column 1. An empty unit adds no second
    // label and gives the value the role "value" instead of "numericValue".
    auto addFact = [&](int row, const QString& caption, QLabel* value, const char* name, const QString& unit) {
        setUpLabel(value, name, {}, unit.isEmpty() ? "value" : "numericValue");
        grid->addWidget(makeLabel({}, caption, "caption"), row, 0);
        auto* valueRow = makeContainer({}, nullptr, true, 0);
        valueRow->layout()->addWidget(value);
        if (!unit.isEmpty()) valueRow->layout()->addWidget(makeLabel({}, unit, "numericValue"));
        // The stretch takes up the spare width, so the unit stays right behind its number.
        static_cast<QBoxLayout*>(valueRow->layout())->addStretch(1);
        grid->addWidget(valueRow, row, 1);
    };
    // The file name is cut to the column's width; its tooltip holds it whole.
    addFact(0, "File:", fileName_, "fileName", {});
    addFact(1, "Duration:", duration_, "duration", "s");
    addFact(2, "Sample Rate:", sampleRate_, "sampleRate", "Hz");
    auto* deleteButton = makeButton("deleteSampleBtn", "🗑 Delete");
    setRole(deleteButton, "danger");
    connect(deleteButton, &QPushButton::clicked, this, [] { askAndDeleteSample(); });
    grid->addWidget(deleteButton, 3, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Starts hidden; present() shows the panel once a change finds a sample in the state.
    hide();
    followChanges(this, {Change::SampleReplaced}, [this](Change) { present(); });
}

void SamplePanel::present() {
    if (!state.audioBuffer) {
        hide();
        return;
    }
    fileName_->setText(QString::fromStdString(state.sampleName));
    fileName_->setToolTip(QString::fromStdString(state.sampleFileName));
    duration_->setText(sampleDurationValue(state.audioBuffer->duration()));
    sampleRate_->setText(sampleRateValue(state.audioBuffer->sampleRate()));
    show();
}

}  // namespace norv
