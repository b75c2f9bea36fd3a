/*
 * Builds the stretch controls as one box and keeps them in step with the record. Each control
 * writes through the stretch settings, whose announcement comes back and makes the box present the
 * record again, with signals held so that the round ends there. The same announcements restart a
 * short timer, and when it runs out the stretched slices are prepared.
 */
#include "stretch/stretch_controls.h"

#include <QLayout>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "audio/engine/audio_buffer.h"
#include "editor/grid_slicing.h"
#include "model/state.h"
#include "model/tempo_stretch.h"
#include "stretch/slice_stretch.h"
#include "stretch/stretch_settings.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {

namespace {

// The field's lowest value stands for no tempo.
constexpr double kNoTempo = 0;
// Edits come in bursts (a drag, typing a tempo): the stretches are prepared
// once the burst is over.
constexpr int kPrepareAfterMs = 150;

// The minimum, 0, is displayed as "None", so a single field covers both a tempo and its absence.
QDoubleSpinBox* makeTempoField() {
    auto* field = new QDoubleSpinBox;
    field->setObjectName("sourceBpm");
    field->setAccessibleName("Original tempo");
    field->setToolTip("The tempo the sample was played at; slices stretch from it to the tempo they play at");
    field->setDecimals(1);
    field->setRange(kNoTempo, kSourceBpmMax);
    field->setSingleStep(1);
    field->setSpecialValueText("None");
    field->setSuffix(" BPM");
    field->setKeyboardTracking(false);  // a typed tempo counts once it is entered
    return field;
}

}  // namespace

QWidget* buildStretchControls() {
    auto* box = makeContainer("stretchControls", nullptr, false, 6);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    QDoubleSpinBox* field = makeTempoField();
    QPushButton* useGuess = makeButton("sourceBpmFromGuessBtn", "Use guess");
    useGuess->setToolTip("Take the tempo Guess tempo proposes as the sample's own");
    auto* toTempo = new QCheckBox("Stretch to tempo");
    toTempo->setObjectName("stretchToTempo");
    QLabel* status = makeLabel("stretchStatus", {}, "hint");
    status->setWordWrap(true);

    box->layout()->addWidget(makeLabel({}, "Original tempo", "caption"));
    // One a row: side by side they would widen the narrow side column.
    box->layout()->addWidget(field);
    box->layout()->addWidget(useGuess);
    box->layout()->addWidget(toTempo);
    box->layout()->addWidget(status);

    // Comparing with kNoTempo exactly is sound, since the field returns its minimum unchanged; it
    // becomes nullopt in the record.
    QObject::connect(field, &QDoubleSpinBox::valueChanged, field, [](double bpm) {
        setSourceBpm(bpm == kNoTempo ? std::nullopt : std::optional<double>(bpm));
    });
    QObject::connect(useGuess, &QPushButton::clicked, useGuess, [] {
        if (!state.audioBuffer) return;
        // No guess for this duration leaves the original tempo as it was. A guess reaches the
        // field through the announcement, not from here.
        if (const std::optional<double> bpm = guessTempo(state.audioBuffer->duration())) setSourceBpm(*bpm);
    });
    QObject::connect(toTempo, &QCheckBox::toggled, toTempo, [](bool on) { setStretchToTempo(on); });

    // Starting a running timer begins its wait anew: changes at 0, 100 and 200 ms lead to one
    // preparation, at 350 ms. As a child of the box it goes away with it.
    auto* prepare = new QTimer(box);
    prepare->setSingleShot(true);
    prepare->setInterval(kPrepareAfterMs);
    QObject::connect(prepare, &QTimer::timeout, box, [] { prepareStretchedSlices(); });

    // The switch is read when a change arrives, not when the timer runs out; turning it off does
    // not stop a wait already begun.
    auto prepareSoon = [prepare] {
        if (state.stretchToTempo) prepare->start();
    };
    // Captures the widget pointers by value because it outlives this function, being called on
    // later changes.
    auto present = [field, useGuess, toTempo, status, prepareSoon] {
        {
            // The field rounds to one decimal. Unblocked, showing a tempo of 120.04 would send
            // 120.0 back into the record.
            const QSignalBlocker quiet(field);
            field->setValue(state.sourceBpm.value_or(kNoTempo));
        }
        useGuess->setEnabled(state.audioBuffer != nullptr);
        {
            const QSignalBlocker quiet(toTempo);
            toTempo->setChecked(state.stretchToTempo);
        }
        // An empty text means there is nothing to explain: the hint is hidden and the switch gets
        // its general tooltip.
        const QString why = QString::fromStdString(stretchStatusText());
        status->setText(why);
        status->setVisible(!why.isEmpty());
        toTempo->setToolTip(why.isEmpty() ? QString("Stretch every slice from the original tempo to the tempo it plays at, "
                                                    "pitch unchanged")
                                          : why);
        prepareSoon();
    };
    // Fills the controls before any change arrives, and starts the first preparation if the switch
    // is already on.
    present();
    followChanges(box, {Change::Stretch, Change::Pattern, Change::SampleReplaced, Change::SlicesReplaced,
                        Change::SliceEdited},
                  [present](Change) { present(); });
    // A multi-tempo card plays its slice at its own tempo.
    followChanges(box, {Change::MultiTempoSlot}, [prepareSoon](Change) { prepareSoon(); });
    return box;
}

}  // namespace norv
