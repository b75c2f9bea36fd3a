/*
 * Builds the two mode buttons and their hint and keeps them in step with state.midiMode both ways.
 * Checking a button selects the mode, which is announced; the follower then checks the matching
 * button and sets the hint, also when the mode was changed elsewhere.
 */
#include "input/midi_mode_section.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

#include "input/midi_mode.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/widget_helpers.h"

namespace norv {
namespace {

QString modeHint(MidiMode mode) {
    return mode == MidiMode::Sampler ? "Selected slice plays at different pitches (use MIDI or keyboard QWERTY)"
                                     : "Each key triggers a different slice";
}

}  // namespace

QWidget* buildMidiModeSection() {
    QWidget* box = makeSection("MIDI Mode");
    QPushButton* trigger = makeButton("midiModeTrigger", "Trigger");
    QPushButton* sampler = makeButton("midiModeSampler", "Sampler");
    // A button group is exclusive by default: checking one button unchecks the other.
    auto* group = new QButtonGroup(box);
    for (QPushButton* b : {trigger, sampler}) {
        b->setCheckable(true);
        setRole(b, "segment");
        group->addButton(b);
    }
    // Checked before the handlers are connected, so building the section announces no mode.
    trigger->setChecked(true);
    box->layout()->addWidget(makeButtonRow({trigger, sampler}));
    QLabel* hint = makeLabel("midiModeHint", modeHint(MidiMode::Trigger), "hint");
    hint->setWordWrap(true);
    box->layout()->addWidget(hint);

    // Toggled, not clicked: the accessible Toggle action checks a button
    // without a click, and must switch the mode all the same.
    QObject::connect(trigger, &QPushButton::toggled, box, [](bool on) {
        // Toggled also fires for the button being unchecked, and when the follower below checks
        // one. Testing for on and for a different mode keeps that from announcing the mode again.
        if (on && state.midiMode != MidiMode::Trigger) selectTriggerMode();
    });
    QObject::connect(sampler, &QPushButton::toggled, box, [](bool on) {
        if (on && state.midiMode != MidiMode::Sampler) selectSamplerMode();
    });
    followChanges(box, {Change::MidiMode}, [trigger, sampler, hint](Change) {
        (state.midiMode == MidiMode::Sampler ? sampler : trigger)->setChecked(true);
        hint->setText(modeHint(state.midiMode));
    });
    return box;
}

}  // namespace norv
