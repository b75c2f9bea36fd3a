#pragma once
// Sampler voices: a slice played at a MIDI note's pitch, one voice per note
// (registered under "sampler_<note>"), so chords sound. They never replace or
// stop slice voices. Each operation plays into the sound target it is given,
// the live one when it is given none. What a voice plays is handed to it.
// Runs on the user-interface thread.
#include <optional>

#include "audio/sound_target.h"
#include "audio/voice_chain.h"

namespace norv {

// The note that plays a slice at its own pitch.
inline constexpr int kSamplerReferenceNote = 60;

// The slice's pitch times 2^((midiNote - 60) / 12).
double samplerPitchFactor(double slicePitch, int midiNote);

// Starts `sound` (played at the note's pitch factor) as the voice of
// `midiNote` now (or at `when`, seconds on the target's clock, when that is
// later), replacing that note's voice. A shot voice plays its buffer once, for
// its length at the pitch factor, and fades out over the end of it; a loop
// voice loops until its note-off.
void startSamplerVoice(SoundTarget& target, int midiNote, VoiceSound sound, std::optional<double> when = std::nullopt);

// Fades out, over its own fade-out, and forgets the voice of `midiNote`;
// `when` puts the fade's start off to that time (see fadeOutVoice).
void stopSliceSampler(int midiNote, std::optional<double> when = std::nullopt);
void stopSliceSampler(SoundTarget& target, int midiNote, std::optional<double> when = std::nullopt);

}  // namespace norv
