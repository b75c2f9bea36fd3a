#pragma once
// The record's slice through the sound layer's effects cache, as a voice of
// it that is not stretched starts.
#include <memory>

#include "audio/effects/slice_effects.h"
#include "audio/engine/audio_buffer.h"
#include "model/state.h"

namespace norv::test {

inline std::shared_ptr<engine::AudioBuffer> recordSliceThroughEffects(int sliceIdx) {
    return applyEffectsToSlice(state.audioBuffer, sliceIdx, *state.slices.at(sliceIdx), state.effects);
}

}  // namespace norv::test
