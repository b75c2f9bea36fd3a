#pragma once
// Slice voices and the whole-sample preview. A slice is heard through one
// voice at a time: buffer player -> envelope gain -> stereo panner -> the
// voice inputs of a sound target (the sends of the output stage, live). The
// preview plays the whole sample, unprocessed, straight to the target's
// destination. Each operation plays into the target it is given, the live
// one when it is given none. Everything runs on the user-interface thread.
#include <optional>

#include "audio/sound_target.h"
#include "audio/voice.h"

namespace norv {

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

// Fades out, over its own fade-out, and forgets the voice under `sliceIdx`;
// `when` puts the fade's start off to that time (see fadeOutVoice).
void stopSlice(int sliceIdx, std::optional<double> when = std::nullopt);
void stopSlice(SoundTarget& target, int sliceIdx, std::optional<double> when = std::nullopt);

// Restarts a sounding live slice whose start or end changed since the last
// call (the bounds are remembered in slicePrevValues; the first call only
// records).
void updatePlayingSliceAudio(int sliceIdx);

// Plays the whole sample at the master volume, replacing a running preview;
// on the live target it stops by itself when the sample has played.
void playFullAudio();
void playFullAudio(SoundTarget& target);
// Stops the preview at once.
void stopFullAudio();
void stopFullAudio(SoundTarget& target);

// The panic: fades out every voice of the target, slice and sampler voices
// alike, each over its own fade-out, and stops the preview at once.
void stopAllSound();
void stopAllSound(SoundTarget& target);

}  // namespace norv
