/*
 * Turns a note into starting or stopping a slice voice, by the current mode. Both entry points
 * meet in dispatch; each mode then keeps its held flags under its own kind of voice key.
 */
#include "input/note_dispatcher.h"

#include "playing/slice_playing.h"
#include "model/changes.h"
#include "model/state.h"

namespace norv {

namespace {

void dispatchTrigger(int note, bool noteOn, const MidiNoteTiming& timing) {
    // With an offset of 60, note 62 is position 2; notes outside the slices are ignored.
    const int p = note - State::noteOffset;
    if (p < 0 || p >= static_cast<int>(state.slices.size())) return;
    const VoiceKey key{p};
    if (noteOn) {
        if (state.pressedKeys[key]) return;
        state.pressedKeys[key] = true;
        playSlice(p, std::nullopt, timing.when);
        return;
    }
    // Cleared before the tap-release return, or a tapped shot slice could not start again.
    state.pressedKeys[key] = false;
    if (timing.tapRelease && state.slices[p]->mode == SliceMode::Shot) return;
    stopSlice(p, timing.when);
}

void dispatchSampler(int note, bool noteOn, const MidiNoteTiming& timing) {
    const VoiceKey key = samplerVoiceKey(note);
    // A note-off comes before the selection check, so a voice can be stopped even when no slice is
    // selected any more.
    if (!noteOn) {
        state.pressedKeys[key] = false;
        stopSliceSampler(note, timing.when);
        return;
    }
    const auto position = slicePosition(state, state.selectedSliceForEditing);
    if (!state.selectedSliceForEditing || !position) return;
    if (state.pressedKeys[key]) return;
    state.pressedKeys[key] = true;
    playSliceSampler(*position, note, timing.when);
}

void dispatch(int note, int velocity, bool lightKeys, const MidiNoteTiming& timing) {
    const bool noteOn = velocity > 0;
    if (state.midiMode == MidiMode::Sampler) {
        if (lightKeys) {
            if (noteOn)
                state.heldSamplerNotes.insert(note);
            else
                state.heldSamplerNotes.erase(note);
            // Announced after the set has changed, since the on-screen keyboard reads it to light
            // its keys.
            announce(Change::HeldNotes);
        }
        dispatchSampler(note, noteOn, timing);
    } else {
        dispatchTrigger(note, noteOn, timing);
    }
}

}  // namespace

void handleVirtualMidiMessage(int note, int velocity) { dispatch(note, velocity, true, {}); }
void handleMidiNote(int note, int velocity, const MidiNoteTiming& timing) { dispatch(note, velocity, false, timing); }

}  // namespace norv
