#pragma once
// Slice voices and the whole-sample preview. A slice is heard through one
// voice at a time: buffer player -> envelope gain -> stereo panner -> the
// voice inputs of a sound target (the sends of the output stage, live). The
// preview plays the whole sample, unprocessed, straight to the target's
// destination. What a voice plays is handed to it when it starts; nothing
// here reads the project. Each operation plays into the target it is given,
// the live one when it is given none. Everything runs on the user-interface
// thread.
#include <memory>
#include <optional>

#include "audio/sound_target.h"
#include "audio/voice.h"
#include "audio/voice_chain.h"

namespace norv {

// Starts `sound` as the voice of the slice at `sliceIdx`, fading out the
// voice it already has from the target's present time. `when` (seconds on
// the target's clock) schedules the start, a past time meaning now. A shot
// voice's registration goes once its sound is over (live target).
void startSliceVoice(SoundTarget& target, int sliceIdx, VoiceSound sound, std::optional<double> when = std::nullopt);

// Fades out, over its own fade-out, and forgets the voice under `sliceIdx`;
// `when` puts the fade's start off to that time (see fadeOutVoice).
void stopSlice(int sliceIdx, std::optional<double> when = std::nullopt);
void stopSlice(SoundTarget& target, int sliceIdx, std::optional<double> when = std::nullopt);

// Plays every channel of `sample` at `level`, replacing a running preview;
// on the live target it stops by itself when the sample has played.
void startFullAudio(SoundTarget& target, std::shared_ptr<engine::AudioBuffer> sample, double level);
// Stops the preview at once.
void stopFullAudio();
void stopFullAudio(SoundTarget& target);

// The panic: fades out every voice of the target, slice and sampler voices
// alike, each over its own fade-out, and stops the preview at once.
void stopAllSound();
void stopAllSound(SoundTarget& target);

}  // namespace norv
