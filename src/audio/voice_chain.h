#pragma once
// The path every slice and sampler voice starts on, shot or loop, and the
// fade-out that ends a registered voice.
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/effects/slice_effects.h"
#include "audio/voice_envelope.h"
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
    VoiceEnvelope envelope;  // its fade-out also ends the voice when it is faded out
    bool loop = false;
};

struct StartedVoice {
    Voice& voice;  // as registered
    double end;    // when a shot voice's sound is over; infinity for a loop voice
};

// Buffer player -> gain -> stereo panner -> the target's voice inputs,
// started at `start` (seconds on the target's clock). The gain is 0 until
// `start`, then rises linearly to the level over the fade-in. A loop voice
// loops the whole buffer until it is faded out. A shot voice plays the buffer
// once, for its length at the playback rate, fading out over the end of that
// length; its player stops just after. The voice is registered under `key`
// in the target's registry, replacing the registration there (not stopping
// its sound).
StartedVoice startVoice(SoundTarget& target, const VoiceKey& key, VoiceSound sound, double start);

// Fades the voice registered under `key` out over its own fadeOutTime, from
// now or from `when` (seconds on the target's clock) if that is later, but
// not before the voice has risen to its level; stops its player at the end of
// the fade and removes the registration. Nothing happens when no voice is
// registered under `key`.
void fadeOutVoice(SoundTarget& target, const VoiceKey& key, std::optional<double> when = std::nullopt);

// Fades `voice` out from `time` on (seconds on the target's clock, not before
// now) over its own fadeOutTime and stops its player at the end of the fade.
// What sounds before `time` is kept; the registry is not touched.
void fadeOutVoiceAt(SoundTarget& target, Voice& voice, double time);

// How voices on `target` take their buffers: while they play on a real-time
// output, whole in an offline render (which would outrun the worker).
Delivery voiceBufferDelivery(SoundTarget& target);

// A value no other voice or preview of this run has.
std::uint64_t newVoiceToken();

}  // namespace norv
