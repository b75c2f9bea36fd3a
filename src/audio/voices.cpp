#include "audio/voices.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "audio/engine/base_audio_context.h"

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

void startSliceVoice(SoundTarget& target, int sliceIdx, VoiceSound sound, std::optional<double> when) {
    stopSlice(target, sliceIdx);
    const double now = target.context().currentTime();
    const double start = when && std::isfinite(*when) ? std::max(*when, now) : now;
    const bool loop = sound.loop;
    const StartedVoice started = startVoice(target, VoiceKey{sliceIdx}, std::move(sound), start);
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

}  // namespace norv
