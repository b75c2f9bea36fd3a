#pragma once
// The project's slices played: what a voice of a slice plays (its buffer,
// pitch, pan, envelope and loop) is built here from the project, in one
// place, and handed to the sound layer, which starts it. Also the
// whole-sample preview and the restart of a sounding slice whose edges moved.
// Each operation plays into the sound target it is given, the live one when
// it is given none. Everything runs on the user-interface thread.
#include <optional>
#include <span>

#include "audio/sampler_voices.h"
#include "audio/sound_target.h"
#include "audio/voice_chain.h"
#include "audio/voices.h"
#include "model/slice.h"

namespace norv {

class PlacedHits;

// The slice at `sliceIdx` when it can be played: a sample is loaded and the
// slice stands there, enabled; null otherwise.
SliceRef playableSlice(int sliceIdx);

// What a voice of `slice` (standing at `sliceIdx`) plays: its frames as the
// voice hears them (sliceVoiceBuffer: reversed, stretched to `playingBpm`
// when slices follow the tempo, through the effects), its pitch, its pan, its
// fades with `level` times the master volume as the peak, and whether it
// loops. None when the slice covers no frames. The buffer comes as `target`
// takes it (voiceBufferDelivery).
std::optional<VoiceSound> sliceSound(SoundTarget& target, int sliceIdx, const Slice& slice, double level,
                                     double playingBpm);

// Starts a voice for the slice at `sliceIdx`, fading out the voice it already
// has from the target's present time. `volumeOverride` (0 to 1) replaces the
// slice's volume; `when` (seconds on the target's clock) schedules the start,
// a past time meaning now. Nothing happens without a sample or for a missing
// or disabled slice; a slice that covers no frames gives no voice.
// `playingBpm` is the tempo the slice plays at (the sequencer's when none):
// when slices follow the tempo, its frames are stretched to it.
void playSlice(int sliceIdx, std::optional<double> volumeOverride = std::nullopt,
               std::optional<double> when = std::nullopt, std::optional<double> playingBpm = std::nullopt);
void playSlice(SoundTarget& target, int sliceIdx, std::optional<double> volumeOverride = std::nullopt,
               std::optional<double> when = std::nullopt, std::optional<double> playingBpm = std::nullopt);

// The slice at `sliceIdx`, as playSlice plays it, at each of `times` through
// `hits` (see PlacedHits::place).
void placeSliceHits(PlacedHits& hits, SoundTarget& target, int sliceIdx, std::span<const double> times);

// Starts the voice of `midiNote` for the slice at `sliceIdx` at the note's
// pitch (samplerPitchFactor) now, or at `when` when that is later, replacing
// that note's voice (see startSamplerVoice). Nothing happens without a sample
// or for a missing, disabled or empty slice.
void playSliceSampler(int sliceIdx, int midiNote, std::optional<double> when = std::nullopt);
void playSliceSampler(SoundTarget& target, int sliceIdx, int midiNote, std::optional<double> when = std::nullopt);

// Restarts a sounding live slice whose start or end changed since the last
// call (the bounds are remembered in slicePrevValues; the first call only
// records).
void updatePlayingSliceAudio(int sliceIdx);

// Plays the whole sample at the master volume, replacing a running preview;
// on the live target it stops by itself when the sample has played. Nothing
// happens without a sample.
void playFullAudio();
void playFullAudio(SoundTarget& target);

}  // namespace norv
