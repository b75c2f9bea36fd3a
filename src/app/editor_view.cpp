// The Editor view: the left column (audio file, detection, MIDI mode and
// status), the waveform with the effects rack, and the slice list.
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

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
#include "stretch/stretch_controls.h"
#include "widgets/follow_changes.h"
#include "widgets/theme_panel.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

// Where the sound goes, following the output device.
QLabel* buildAudioStatus() {
    QLabel* status = makeLabel("audioStatus", QString::fromStdString(audioStatusText()), "hint");
    status->setWordWrap(true);
    followChanges(status, {Change::AudioDevice}, [status](Change) {
        status->setText(QString::fromStdString(audioStatusText()));
    });
    return status;
}

// Import and record side by side, the microphone, the sample panel.
QWidget* buildAudioFileSection() {
    QWidget* box = makeSection("Audio File");
    const RecordingControls recording = makeRecordingControls();
    box->layout()->addWidget(makeButtonRow({makeImportButton(), recording.button}, 40));
    box->layout()->addWidget(recording.select);
    box->layout()->addWidget(new SamplePanel);
    return box;
}

// The sample's own tempo and stretching slices to the tempo, under Guess tempo.
QWidget* buildTempoSection() {
    QWidget* box = makeSection("Tempo");
    box->layout()->addWidget(buildStretchControls());
    return box;
}

constexpr int kLeftMargin = 8;
constexpr int kMarginBesideScrollBar = 2;

// The column's vertical scroll bar, when shown, stands in most of its right
// margin, so the controls keep their width (the microphone's name fits at
// 180 px).
void keepWidthBesideScrollBar(QScrollArea* area, QWidget* content) {
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, content, [content](int min, int max) {
        QMargins margins = content->layout()->contentsMargins();
        margins.setRight(max > min ? kMarginBesideScrollBar : kLeftMargin);
        content->layout()->setContentsMargins(margins);
    });
}

QScrollArea* buildLeftColumn() {
    auto* content = makeContainer("editorLeft", "sideColumn", false, 20);
    auto* column = static_cast<QBoxLayout*>(content->layout());
    column->setContentsMargins(kLeftMargin, 16, kLeftMargin, 12);
    column->addWidget(buildAudioFileSection());
    column->addWidget(buildDetectionSection());
    column->addWidget(buildTempoSection());
    column->addWidget(buildMidiModeSection());
    // The MIDI status is pinned to the bottom of the column.
    column->addStretch(1);
    column->addWidget(buildMidiStatusPanel());
    column->addWidget(buildAudioStatus());
    QScrollArea* area = makeScrollArea(content, Scroll::Vertical);
    area->setObjectName("leftColumn");
    keepWidthBesideScrollBar(area, content);
    return area;
}

constexpr int kCentreMargin = 16;
constexpr int kCentreSpacing = 10;
constexpr int kCompactCentreMargin = 6;
constexpr int kCompactCentreSpacing = 6;

// Painted in --f-bg1 rather than styled, as the effects rack in it has its
// own colours in both themes: a theme switch restyles neither.
QWidget* buildCentreColumn(WaveformSection* waveform) {
    auto* centre = new ThemePanel(Token::Bg1);
    centre->setObjectName("centreColumn");
    auto* column = new QVBoxLayout(centre);
    column->setSpacing(kCentreSpacing);
    column->setContentsMargins(kCentreMargin, kCentreMargin, kCentreMargin, kCentreMargin);
    column->addWidget(waveform, 1);
    column->addWidget(buildEffectsRack());
    return centre;
}

}  // namespace

EditorView buildEditorView() {
    auto* view = makeContainer("editor-tab", nullptr, true, 0);
    auto* row = static_cast<QBoxLayout*>(view->layout());
    QScrollArea* left = buildLeftColumn();
    auto* right = new SliceListPanel;
    auto* waveform = new WaveformSection;
    QWidget* centre = buildCentreColumn(waveform);
    row->addWidget(left);
    row->addWidget(centre, 1);
    row->addWidget(right);
    return {view, left, right, centre, waveform};
}

void applyVerticalDensity(const EditorView& editor, QWidget* footer, int windowHeight) {
    const bool compact = windowHeight < kCompactBelowHeight;
    const int margin = compact ? kCompactCentreMargin : kCentreMargin;
    editor.centreColumn->layout()->setContentsMargins(kCentreMargin, margin, kCentreMargin, margin);
    editor.centreColumn->layout()->setSpacing(compact ? kCompactCentreSpacing : kCentreSpacing);
    editor.waveform->setCompact(compact);
    setFooterCompact(footer, compact);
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
