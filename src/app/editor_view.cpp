// The Editor view: the left column (audio file, detection, MIDI mode and
// status), the waveform with the effects rack, and the slice list.
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "app/view_builders.h"
#include "audio/output_stage.h"
#include "editor/detection_section.h"
#include "editor/sample_section.h"
#include "editor/slice_list/slice_list_panel.h"
#include "editor/waveform/waveform_section.h"
#include "effects/rack/effects_rack.h"
#include "input/midi/midi_status_panel.h"
#include "input/midi_mode_section.h"
#include "recording/recording_controls.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

// Where the sound goes, following the output device.
QLabel* buildAudioStatus() {
    QLabel* status = makeLabel("audioStatus", QString::fromStdString(audioStatusText()), "hint");
    followChanges(status, {Change::AudioDevice}, [status](Change) {
        status->setText(QString::fromStdString(audioStatusText()));
    });
    return status;
}

// Import and record side by side, the microphone, the sample panel.
QWidget* buildAudioFileSection() {
    QWidget* box = makeSection("Audio File");
    box->layout()->addWidget(makeButtonRow({makeImportButton(), makeRecordButton()}, 40));
    box->layout()->addWidget(makeMicSelect());
    box->layout()->addWidget(new SamplePanel);
    return box;
}

QScrollArea* buildLeftColumn() {
    auto* content = makeContainer("editorLeft", "sideColumn", false, 20);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(8, 16, 8, 12);
    column->addWidget(buildAudioFileSection());
    column->addWidget(buildDetectionSection());
    column->addWidget(buildMidiModeSection());
    // The MIDI status is pinned to the bottom of the column.
    column->addStretch(1);
    column->addWidget(buildMidiStatusPanel());
    column->addWidget(buildAudioStatus());
    QScrollArea* area = makeScrollArea(content, Scroll::Vertical);
    area->setObjectName("leftColumn");
    return area;
}

QWidget* buildCentreColumn() {
    auto* centre = makeContainer("centreColumn", "centreColumn", false, 10);
    auto* column = static_cast<QBoxLayout*>(centre->layout());
    column->setContentsMargins(16, 16, 16, 16);
    column->addWidget(new WaveformSection, 1);
    column->addWidget(buildEffectsRack());
    return centre;
}

}  // namespace

EditorView buildEditorView() {
    auto* view = makeContainer("editor-tab", nullptr, true, 0);
    auto* row = static_cast<QBoxLayout*>(view->layout());
    QScrollArea* left = buildLeftColumn();
    auto* right = new SliceListPanel;
    row->addWidget(left);
    row->addWidget(buildCentreColumn(), 1);
    row->addWidget(right);
    return {view, left, right};
}

SideColumnWidths sideColumnWidths(int windowWidth) {
    if (windowWidth <= 1024) return {180, 250};
    return {200, 300};
}

void applySideColumnWidths(const EditorView& editor, int windowWidth) {
    const SideColumnWidths w = sideColumnWidths(windowWidth);
    editor.leftColumn->setFixedWidth(w.left);
    editor.rightColumn->setFixedWidth(w.right);
}

}  // namespace norv
