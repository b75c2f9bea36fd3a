/*
 * Maps MIDI notes to voice keys and pitch factors, and leaves the sound itself to startVoice and
 * fadeOutVoice.
 */
#include "audio/sampler_voices.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/base_audio_context.h"

namespace norv {

double samplerPitchFactor(double slicePitch, int midiNote) {
    // Note 72 doubles the slice's pitch and note 48 halves it.
    return slicePitch * std::pow(2.0, (midiNote - kSamplerReferenceNote) / 12.0);
}

void startSamplerVoice(SoundTarget& target, int midiNote, VoiceSound sound, std::optional<double> when) {
    // Must come before startVoice, which overwrites the note's registry entry and would leave the
    // old voice out of reach.
    stopSliceSampler(target, midiNote);
    const double now = target.context().currentTime();
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;
    startVoice(target, samplerVoiceKey(midiNote), std::move(sound), start);
}

void stopSliceSampler(int midiNote, std::optional<double> when) { stopSliceSampler(SoundTarget::live(), midiNote, when); }
void stopSliceSampler(SoundTarget& target, int midiNote, std::optional<double> when) {
    fadeOutVoice(target, samplerVoiceKey(midiNote), when);
}

}  // namespace norv
