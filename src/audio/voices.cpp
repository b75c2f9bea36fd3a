#include "audio/voices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/voice_chain.h"
#include "stretch/slice_stretch.h"

namespace norv {

namespace {

// The registration goes a little after the envelope has reached 0.
constexpr double kCleanUpAfterEndMs = 10;

// Removes the registration of the shot voice carrying `token` once its sound
// is over; a newer voice of the same slice carries another token and stays.
void scheduleCleanUp(SoundTarget& target, int sliceIdx, std::uint64_t token, double delayMs) {
    const auto delay = std::chrono::milliseconds(std::max<long long>(0, std::llround(delayMs)));
    target.later(delay, [voices = &target.voices(), sliceIdx, token] {
        auto registered = voices->find(VoiceKey{sliceIdx});
        if (registered != voices->end() && registered->second->token == token) voices->erase(registered);
    });
}

}  // namespace

void playSlice(int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when,
               std::optional<double> playingBpm) {
    playSlice(SoundTarget::live(), sliceIdx, volumeOverride, when, playingBpm);
}

void playSlice(SoundTarget& target, int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when,
               std::optional<double> playingBpm) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice || !slice->enabled) return;
    const double level = volumeOverride.value_or(slice->volume);

    stopSlice(target, sliceIdx);
    auto buffer = sliceVoiceBuffer(sliceIdx, playingBpm.value_or(state.bpm), voiceBufferDelivery(target));
    if (!buffer) return;  // the slice covers no frames: no voice
    // Read after the effects, which may take longer than a period: the
    // envelope is laid out from the frame the voice can really start at.
    const double now = target.context().currentTime();
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;

    const bool loop = slice->mode == SliceMode::Loop;
    const VoiceEnvelope envelope{level * masterVolume(), fadeInSeconds(*slice), fadeOutSeconds(*slice)};
    const StartedVoice started =
        startVoice(target, VoiceKey{sliceIdx}, {std::move(buffer), slice->pitch, slice->pan, envelope, loop}, start);
    if (loop) return;  // sounds until stopped

    started.voice.token = newVoiceToken();
    scheduleCleanUp(target, sliceIdx, *started.voice.token, (started.end - now) * 1000 + kCleanUpAfterEndMs);
}

void stopSlice(int sliceIdx, std::optional<double> when) { stopSlice(SoundTarget::live(), sliceIdx, when); }
void stopSlice(SoundTarget& target, int sliceIdx, std::optional<double> when) {
    fadeOutVoice(target, VoiceKey{sliceIdx}, when);
}

void stopAllSound() { stopAllSound(SoundTarget::live()); }

void stopAllSound(SoundTarget& target) {
    std::vector<VoiceKey> keys;
    for (const auto& [key, voice] : target.voices()) keys.push_back(key);
    for (const VoiceKey& key : keys) fadeOutVoice(target, key);
    stopFullAudio(target);
}

void updatePlayingSliceAudio(int sliceIdx) {
    if (!state.playingSources.contains(VoiceKey{sliceIdx})) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice) return;
    const SliceBounds present{slice->start, slice->end};
    const SliceBounds& seen = slicePrevValues.try_emplace(sliceIdx, present).first->second;
    if (present.start != seen.start || present.end != seen.end) {
        stopSlice(sliceIdx);
        playSlice(sliceIdx);
    }
    slicePrevValues[sliceIdx] = present;
}

}  // namespace norv
