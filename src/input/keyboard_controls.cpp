/*
 * Switches between trigger and sampler mode, and connects the mode buttons, the computer keys and
 * MIDI notes to the code that acts on them. Each switch stores the mode in the state first, then
 * updates the widgets that exist.
 */
#include <QPushButton>
#include <QLabel>

#include "app/main_window.h"
#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/ui.h"
#include "app/views.h"
#include "input/computer_keys.h"
#include "input/midi/midi_input.h"
#include "input/midi_mode.h"
#include "input/note_dispatcher.h"
#include "input/onscreen_keyboard.h"

namespace norv {

void selectTriggerMode() {
    Ui& u = ui();
    state.midiMode = MidiMode::Trigger;
    // setChecked() does not emit clicked, so this cannot call the function again through the
    // button's connection.
    if (u.midiModeTrigger) u.midiModeTrigger->setChecked(true);
    if (u.midiModeHint) u.midiModeHint->setText("Each key triggers a different slice");
    initKeyboard();
}

void selectSamplerMode() {
    Ui& u = ui();
    state.midiMode = MidiMode::Sampler;
    if (u.midiModeSampler) u.midiModeSampler->setChecked(true);
    if (u.midiModeHint)
        u.midiModeHint->setText("Selected slice plays at different pitches (use MIDI or keyboard QWERTY)");
    disableKeyboardInput();
}

void wireKeyboardControls() {
    Ui& u = ui();
    new ComputerKeys(u.main);
    // Until this is set, handleMidiMessage() drops incoming notes.
    setMidiNoteHandler(handleMidiNote);
    QObject::connect(u.midiModeTrigger, &QPushButton::clicked, u.main, [] { selectTriggerMode(); });
    QObject::connect(u.midiModeSampler, &QPushButton::clicked, u.main, [] { selectSamplerMode(); });
}

}  // namespace norv
