#pragma once
// What a slice voice plays when slices follow the tempo: the slice's frames
// stretched to the tempo it plays at (the first channel, as a voice reads
// it), then through the effect chain. Stretching runs off the window's
// thread; until it is done a start on the output whose effects read their
// input in order plays the slice stretched as it plays, any other start plays
// it unstretched, at once. Everything here is called on the window's thread.
#include <memory>

#include "audio/effects/slice_effects.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

// The buffer for a voice of the slice at `sliceIdx` played at `playingBpm`:
// when the project stretches it there (stretchRatio) and its stretched frames
// are ready, those frames through the effect chain (kept per slice and
// factor while frames and effects stay as they were); otherwise the stretch
// is begun so that a later start finds it, and the start gets, WhilePlaying
// and with effects that need no whole-input measure, the slice stretched a
// block at a time as it plays, else applyEffectsToSlice's (delivered as
// asked). Null as applyEffectsToSlice gives it.
std::shared_ptr<engine::AudioBuffer> sliceVoiceBuffer(int sliceIdx, double playingBpm,
                                                      Delivery delivery = Delivery::Whole);

// Begins, off the window's thread, the stretch of every slice at the
// sequencer's tempo and of every multi-tempo slot's slice at the slot's own,
// then the loop export's stretches at the sequencer's tempo, those already
// done or under way aside.
void prepareStretchedSlices();

// Begins, off the window's thread, the stretch of every multi-tempo slot's
// slice at the slot's own tempo, those already done or under way aside.
void prepareMultiTempoStretches();

// Whether a stretch begun here has not yet been handed back.
bool stretchesUnderWay();

// Drops what was processed for voices, and the stretched frames.
void invalidateSliceStretches();

}  // namespace norv
