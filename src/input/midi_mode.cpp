/*
 * Stores the new mode first, then announces it, so that followers read the new value.
 */
#include "input/midi_mode.h"

#include "model/changes.h"
#include "model/state.h"

namespace norv {

void selectTriggerMode() {
    state.midiMode = MidiMode::Trigger;
    announce(Change::MidiMode);
}

void selectSamplerMode() {
    state.midiMode = MidiMode::Sampler;
    announce(Change::MidiMode);
}

}  // namespace norv
