#include "audio/sampler_voices.h"

#include <algorithm>
#include <cmath>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/voice_chain.h"
#include "stretch/slice_stretch.h"

namespace norv {

double samplerPitchFactor(double slicePitch, int midiNote) {
    return slicePitch * std::pow(2.0, (midiNote - kSamplerReferenceNote) / 12.0);
}

void playSliceSampler(int sliceIdx, int midiNote, std::optional<double> when) {
    playSliceSampler(SoundTarget::live(), sliceIdx, midiNote, when);
}

void playSliceSampler(SoundTarget& target, int sliceIdx, int midiNote, std::optional<double> when) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice || !slice->enabled) return;

    stopSliceSampler(target, midiNote);
    auto buffer = sliceVoiceBuffer(sliceIdx, state.bpm, voiceBufferDelivery(target));
    if (!buffer) return;  // the slice covers no frames: no voice
    const double now = target.context().currentTime();  // after the effects, as for a slice voice
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;
    const VoiceEnvelope envelope{slice->volume * masterVolume(), fadeInSeconds(*slice), fadeOutSeconds(*slice)};
    startVoice(target, samplerVoiceKey(midiNote),
               {std::move(buffer), samplerPitchFactor(slice->pitch, midiNote), slice->pan, envelope,
                slice->mode == SliceMode::Loop},
               start);
}

void stopSliceSampler(int midiNote, std::optional<double> when) { stopSliceSampler(SoundTarget::live(), midiNote, when); }
void stopSliceSampler(SoundTarget& target, int midiNote, std::optional<double> when) {
    fadeOutVoice(target, samplerVoiceKey(midiNote), when);
}

}  // namespace norv
