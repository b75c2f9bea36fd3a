#include "input/note_dispatcher.h"

#include "audio/sampler_voices.h"
#include "audio/voices.h"
#include "model/changes.h"
#include "model/state.h"

namespace norv {

namespace {

void dispatchTrigger(int note, bool noteOn) {
    const int p = note - State::noteOffset;
    if (p < 0 || p >= static_cast<int>(state.slices.size())) return;
    const VoiceKey key{p};
    if (noteOn) {
        if (state.pressedKeys[key]) return;
        state.pressedKeys[key] = true;
        playSlice(p);
        return;
    }
    state.pressedKeys[key] = false;
    stopSlice(p);
}

void dispatchSampler(int note, bool noteOn) {
    const VoiceKey key = samplerVoiceKey(note);
    if (!noteOn) {
        state.pressedKeys[key] = false;
        stopSliceSampler(note);
        return;
    }
    const auto position = slicePosition(state, state.selectedSliceForEditing);
    if (!state.selectedSliceForEditing || !position) return;
    if (state.pressedKeys[key]) return;
    state.pressedKeys[key] = true;
    playSliceSampler(*position, note);
}

void dispatch(int note, int velocity, bool lightKeys) {
    const bool noteOn = velocity > 0;
    if (state.midiMode == MidiMode::Sampler) {
        if (lightKeys) {
            if (noteOn)
                state.heldSamplerNotes.insert(note);
            else
                state.heldSamplerNotes.erase(note);
            announce(Change::HeldNotes);
        }
        dispatchSampler(note, noteOn);
    } else {
        dispatchTrigger(note, noteOn);
    }
}

}  // namespace

void handleVirtualMidiMessage(int note, int velocity) { dispatch(note, velocity, true); }
void handleMidiNote(int note, int velocity) { dispatch(note, velocity, false); }

}  // namespace norv
