#include "audio/voices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "model/state.h"
#include "audio/engine/base_audio_context.h"
#include "audio/master_volume.h"
#include "audio/voice_chain.h"
#include "effects/dsp/slice_effects.h"

namespace norv {

namespace {

// The player stops, and the registration goes, a little after the envelope has
// reached 0.
constexpr double kStopAfterEnd = 0.01;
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

void playSlice(int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when) {
    playSlice(SoundTarget::live(), sliceIdx, volumeOverride, when);
}

void playSlice(SoundTarget& target, int sliceIdx, std::optional<double> volumeOverride, std::optional<double> when) {
    if (!state.audioBuffer) return;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!slice || !slice->enabled) return;
    const double level = volumeOverride.value_or(slice->volume);

    stopSlice(target, sliceIdx);
    const double now = target.context().currentTime();
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;

    auto buffer = applyEffectsToSlice(sliceIdx);
    if (!buffer) return;  // the slice covers no frames: no voice

    // The envelope and the stop are laid out on the unpitched length.
    const double length = buffer->duration();
    const double fadeOut = fadeOutSeconds(*slice);
    const double peak = level * masterVolume();
    const bool loop = slice->mode == SliceMode::Loop;
    Voice& voice = startVoice(target, VoiceKey{sliceIdx},
                              {std::move(buffer), slice->pitch, slice->pan, peak, fadeInSeconds(*slice), fadeOut, loop},
                              start);
    if (loop) return;  // sounds until stopped

    voice.token = newVoiceToken();
    voice.heldUntil = start + (length - fadeOut);
    // Hold the level from the start of the fade-out. A fade-out longer than the
    // slice begins before the voice does: the rise and the fall then meet.
    engine::AudioParam& gain = voice.gainNode->gain();
    const double fadeOutStart = start + (length - fadeOut);
    if (fadeOutStart >= start) gain.setValueAtTime(static_cast<float>(peak), fadeOutStart);
    gain.linearRampToValueAtTime(0, start + length);
    voice.source->stop(start + length + kStopAfterEnd);
    scheduleCleanUp(target, sliceIdx, *voice.token, (start - now + length) * 1000 + kCleanUpAfterEndMs);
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
