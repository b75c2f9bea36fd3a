#pragma once
// The path every slice and sampler voice starts on, shot or loop, and the
// fade-out that ends a registered voice.
#include <cstdint>
#include <memory>
#include <optional>

#include "model/slice.h"
#include "model/voice_key.h"

namespace norv::engine {
class AudioBuffer;
}

namespace norv {

class SoundTarget;
struct Voice;

// What a voice plays and how.
struct VoiceSound {
    std::shared_ptr<engine::AudioBuffer> buffer;  // played from its first frame
    double playbackRate = 1;
    double pan = 0;
    double level = 0;    // the envelope's peak
    double fadeIn = 0;   // seconds
    double fadeOut = 0;  // seconds, used when the voice is faded out
    bool loop = false;
};

// Buffer player -> gain -> stereo panner -> the target's voice inputs,
// started at `start` (seconds on the target's clock). The gain is 0 until
// `start`, then rises linearly to the level over the fade-in. A loop voice
// loops the whole buffer until it is faded out; a shot voice plays the buffer
// once. The voice is registered under `key` in the target's registry,
// replacing the registration there (not stopping its sound).
Voice& startVoice(SoundTarget& target, const VoiceKey& key, VoiceSound sound, double start);

// Fades the voice registered under `key` out over its own fadeOutTime, from
// now or from `when` (seconds on the target's clock) if that is later, but
// not before the voice has risen to its level; stops its player at the end of
// the fade and removes the registration. Nothing happens when no voice is
// registered under `key`.
void fadeOutVoice(SoundTarget& target, const VoiceKey& key, std::optional<double> when = std::nullopt);

// A slice's fades in seconds (a fadeIn of 0 reads as 1 ms, a fadeOut of 0 as 50 ms).
double fadeInSeconds(const Slice& slice);
double fadeOutSeconds(const Slice& slice);

// A value no other voice or preview of this run has.
std::uint64_t newVoiceToken();

}  // namespace norv
