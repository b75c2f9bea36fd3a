/*
 * Starts the computer keys and MIDI input, setting the note handler before MIDI access is
 * requested.
 */
#include "input/performance_input.h"

#include "input/computer_keys.h"
#include "input/midi/midi_input.h"
#include "input/note_dispatcher.h"

namespace norv {

void startPerformanceInput(QWidget* window) {
    new ComputerKeys(window);
    setMidiNoteHandler(handleMidiNote);
    initMIDI();
}

}  // namespace norv
