#pragma once
// A slice's samples through the effect chain, ready for a voice.
#include <memory>

namespace norv {

namespace engine {
class AudioBuffer;
}

// The frames of the slice at position sliceIdx, from the sample's first channel
// only (frames outside the sample read as 0), run through the effect chain with
// state.effects, as a one-channel buffer of 32-bit floats at the sample's rate.
//
// Returns null when the slice covers no frames (see sliceFrameRange), and also
// when no sample is loaded or no slice stands at sliceIdx: the caller then
// starts no voice.
//
// The result is cached per slice position, keyed on the sample buffer, the
// frames the slice covers and every effect setting, so a repeat start with
// nothing changed returns the very same buffer and any change is heard from
// the next start. The buffer is shared by the cache and every voice playing it:
// read it, never write into it.
std::shared_ptr<engine::AudioBuffer> applyEffectsToSlice(int sliceIdx);

// Drops every cached result. Replacing state.audioBuffer needs no call; code that
// writes into the samples of the current buffer in place must call this.
void invalidateSliceEffectsCache();

}  // namespace norv
