/*
 * Converts a slice's fades to seconds and writes them as gain events, scheduleRise laying down the
 * opening that scheduleFall's hold and closing ramp continue from.
 */
#include "audio/voice_envelope.h"

#include <cmath>

#include "audio/engine/nodes/audio_param.h"

namespace norv {

double fadeInSeconds(const Slice& slice) { return slice.effectiveFadeInMs() / 1000.0; }
double fadeOutSeconds(const Slice& slice) { return slice.effectiveFadeOutMs() / 1000.0; }

double pitchedLength(double contentSeconds, double playbackRate) {
    // A rate that does not advance would never end: the material's own length then.
    return playbackRate > 0 && std::isfinite(playbackRate) ? contentSeconds / playbackRate : contentSeconds;
}

void scheduleRise(engine::AudioParam& gain, double start, const VoiceEnvelope& envelope) {
    gain.setValueAtTime(0, start);
    gain.linearRampToValueAtTime(static_cast<float>(envelope.level), start + envelope.fadeIn);
}

double scheduleFall(engine::AudioParam& gain, double start, double soundLength, const VoiceEnvelope& envelope) {
    const double fadeOutStart = start + (soundLength - envelope.fadeOut);
    // Without this hold the ramp would start sinking right after the rise. With start 1, a 0.02 s
    // sound and a 0.05 s fade-out, fadeOutStart is 0.97 and the hold is skipped.
    if (fadeOutStart >= start) gain.setValueAtTime(static_cast<float>(envelope.level), fadeOutStart);
    const double end = start + soundLength;
    gain.linearRampToValueAtTime(0, end);
    return end;
}

}  // namespace norv
