/*
 * Builds the tempo, swing and step controls, the buttons and the line of sync controls, and ties
 * them to the record in both directions. A user's edit goes out at once through the sequencer
 * actions, and the row keeps no copy of the result. refresh() brings the record back into the
 * controls with their signals held, so showing a value does not count as an edit. While the
 * transport follows a clock, its tempo takes the place of the scene's.
 */
#include "sequencer/transport_row.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>
#include <utility>

#include "model/state.h"
#include "sequencer/export/loop_export.h"
#include "sequencer/grid/looks.h"
#include "sequencer/export/midi_export.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/scheduler/sync_controls.h"
#include "sequencer/tempo_field.h"
#include "sequencer/scheduler/transport.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

// One entry of the step menu: the label is shown, the number travels as the item's data, so the
// code looks entries up by step count and not by position.
struct StepChoice {
    int steps;
    const char* label;
};
// The labels hold characters outside ASCII, which is why they are read with fromUtf8. A step count
// missing here cannot be picked or shown.
constexpr StepChoice kStepChoices[] = {
    {8, "8 — 2/4"},   {12, "12 — 3/4 / 6/8"}, {16, "16 — 4/4"},        {20, "20 — 5/4"},
    {24, "24 — 6/4"}, {28, "28 — 7/4"},       {32, "32 — 4/4 double"},
};

}  // namespace

TransportRow::TransportRow(QWidget* parent) : QWidget(parent) {
    setObjectName("sequencerTransport");
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(8);
    auto* layout = new QHBoxLayout;
    layout->setSpacing(8);
    lines->addLayout(layout);

    tempo_ = new TempoField;
    setRole(tempo_, "readout");
    // The text goes on as typed, even when it is empty or out of range; changeTempo has to cope
    // with it.
    connect(tempo_, &TempoField::tempoTyped, this, [](const QString& text) { changeTempo(text.toStdString()); });
    connect(&SequencerTransport::instance().midiClock(), &MidiClockSync::followedTempoChanged, tempo_,
            &TempoField::showFollowedTempo);
    layout->addWidget(makeLabelled("BPM", tempo_));

    swing_ = new QSlider(Qt::Horizontal);
    swing_->setObjectName("swingSlider");
    swing_->setAccessibleName("Swing");
    swing_->setRange(0, 100);
    // Range and starting value are set before the connection is made, so building the row does not
    // write a swing of 0 into the record.
    swing_->setValue(0);
    swing_->setFixedWidth(120);
    connect(swing_, &QSlider::valueChanged, this, [](int percent) { changeSwing(percent); });
    layout->addSpacing(8);
    layout->addWidget(makeLabelled("SWING", swing_));

    steps_ = new QComboBox;
    steps_->setObjectName("stepCountSelect");
    steps_->setAccessibleName("Steps");
    for (const StepChoice& c : kStepChoices) steps_->addItem(QString::fromUtf8(c.label), c.steps);
    // Selects the third entry, 16 steps, again before connecting: otherwise it would call
    // changeStepCount while the row is being built.
    steps_->setCurrentIndex(steps_->findData(16));
    connect(steps_, &QComboBox::currentIndexChanged, this,
            [this](int index) { changeStepCount(steps_->itemData(index).toInt()); });
    layout->addSpacing(8);
    layout->addWidget(makeLabelled("Steps", steps_));
    layout->addStretch(1);

    auto* clear = makeButton("seqClearBtn", "CLEAR");
    clear->setToolTip("Clear current sequence");
    setRole(clear, "danger");
    connect(clear, &QPushButton::clicked, this, [] { clearSequencer(); });
    play_ = makeButton("seqPlayBtn", "▶", "Play");
    play_->setToolTip("Play");
    setRole(play_, "transport");
    // A click only asks for a start; the button's look changes when showRunning() is called.
    connect(play_, &QPushButton::clicked, this, [] { startSequencer(); });
    auto* stop = makeButton("seqStopBtn", "■", "Stop");
    stop->setToolTip("Stop");
    setRole(stop, "transportStop");
    connect(stop, &QPushButton::clicked, this, [] { stopSequencer(); });
    auto* exportLoop = makeButton("seqExportBtn", "Export");
    connect(exportLoop, &QPushButton::clicked, this, [] { exportSequencerLoop(); });
    auto* exportMidi = makeButton("seqExportMidiBtn", "Export MIDI");
    exportMidi->setToolTip("Save the current pattern as a MIDI file");
    connect(exportMidi, &QPushButton::clicked, this, [] { exportPatternMidi(); });
    auto* exportSong = makeButton("seqExportSongBtn", "Export Song");
    exportSong->setToolTip("Save the filled scenes, in order, as a MIDI file");
    connect(exportSong, &QPushButton::clicked, this, [] { exportSongMidi(); });
    for (QPushButton* b : {clear, play_, stop, exportLoop, exportMidi, exportSong}) layout->addWidget(b);

    // Where the time comes from, on a line of its own: the first is full.
    auto* sync = new QHBoxLayout;
    sync->addWidget(makeSyncControls());
    sync->addStretch(1);
    lines->addLayout(sync);

    // Runs refresh() on both the start and the end of following, so the field is locked or
    // released and its tempo switched without waiting for a change in the record.
    connect(&SequencerTransport::instance(), &SequencerTransport::followingChanged, this, &TransportRow::refresh);
}

void TransportRow::refresh() {
    // Stores the current scene and compares it with the one shown before. shownScene_ starts at
    // -1, so the first refresh of scene 0 counts as a newly loaded scene and replaces the field's
    // text.
    const bool sceneLoaded = std::exchange(shownScene_, state.currentScene) != state.currentScene;
    // While following, the tempo is the transport's: shown, not editable.
    const SequencerTransport& run = SequencerTransport::instance();
    const bool following = run.following();
    tempo_->setReadOnly(following);
    // Following without a known tempo yet falls back to the scene's. The field takes whole numbers
    // here, so 119.6 is shown as 120.
    const double bpm = following ? run.followedBpm().value_or(currentSceneOf(state).bpm) : currentSceneOf(state).bpm;
    tempo_->showTempo(static_cast<int>(std::lround(bpm)), sceneLoaded || following);
    const int swing = static_cast<int>(std::lround(state.swingAmount));
    if (swing_->value() != swing) {
        // An amount of 33.4 moves the slider to 33; without the blocker, valueChanged would pass
        // that rounded 33 to changeSwing and overwrite the record.
        const QSignalBlocker quiet(swing_);
        swing_->setValue(swing);
    }
    const int index = steps_->findData(currentSceneOf(state).stepCount);
    // findData gives -1 for a count the menu lacks, such as 10; the menu then keeps its previous
    // entry and the record is not touched.
    if (index >= 0 && index != steps_->currentIndex()) {
        const QSignalBlocker quiet(steps_);
        steps_->setCurrentIndex(index);
    }
}

// The state is remembered because restyle() needs it to build the look again after a theme change.
// An empty style sheet hands the button back to the style it inherits.
void TransportRow::showRunning(bool running) {
    running_ = running;
    play_->setStyleSheet(running ? runningPlayLook() : QString());
    play_->setProperty("running", running);
}

void TransportRow::restyle() { showRunning(running_); }

}  // namespace norv
