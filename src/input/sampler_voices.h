#pragma once
// Sampler voices: the editing slice played at a MIDI note's pitch, one voice
// per note (registered under "sampler_<note>"), so chords sound. They never
// replace or stop slice voices. Runs on the user-interface thread.
namespace norv {

// The note that plays a slice at its own pitch.
inline constexpr int kSamplerReferenceNote = 60;

// The slice's pitch times 2^((midiNote - 60) / 12).
double samplerPitchFactor(double slicePitch, int midiNote);

// Starts the voice of `midiNote` for the slice at `sliceIdx`, replacing that
// note's voice. A shot voice plays its buffer once and ends without a fade; a
// loop voice loops until its note-off. Nothing happens without a sample or for
// a missing, disabled or empty slice.
void playSliceSampler(int sliceIdx, int midiNote);

// Fades out, over its own fade-out, and forgets the voice of `midiNote`.
void stopSliceSampler(int midiNote);

}  // namespace norv
