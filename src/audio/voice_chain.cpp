/*
 * Builds the player, gain and panner of a voice, lays its envelope out ahead on the audio clock
 * and registers it. Releasing or cutting a voice rewrites that envelope from some time on and
 * moves the player's stop to the end of the new fade. fadeOutVoice also takes the voice out of the
 * registry, while fadeOutVoiceAt leaves the registry to its caller.
 */
#include "audio/voice_chain.h"

#include <algorithm>
#include <limits>

#include "audio/engine/base_audio_context.h"
#include "audio/sound_target.h"
#include "audio/voice.h"

namespace norv {

namespace {

// A shot voice's player stops a little after its envelope has reached 0.
constexpr double kStopAfterEnd = 0.01;

}  // namespace

Delivery voiceBufferDelivery(SoundTarget& target) {
    return target.playsInRealTime() ? Delivery::WhilePlaying : Delivery::Whole;
}

StartedVoice startVoice(SoundTarget& target, const VoiceKey& key, VoiceSound sound, double start) {
    engine::BaseAudioContext& context = target.context();
    auto source = context.createBufferSource();
    auto gain = context.createGain();
    auto panner = context.createStereoPanner();
    // Read before the buffer is moved into the player on the next line.
    const double content = sound.buffer->duration();
    source->setBuffer(std::move(sound.buffer));
    source->playbackRate().setValue(static_cast<float>(sound.playbackRate));
    // Silent until the envelope says otherwise, so a voice stopped before its
    // start is never heard.
    gain->gain().setValue(0);
    panner->pan().setValue(static_cast<float>(sound.pan));
    source->connect(gain);
    gain->connect(panner);
    target.connectVoice(*panner);

    scheduleRise(gain->gain(), start, sound.envelope);
    double end = std::numeric_limits<double>::infinity();
    if (sound.loop) {
        source->setLoop(true);
        source->setLoopStart(0);
        source->setLoopEnd(content);
        source->start(start, 0);
    } else {
        source->start(start, 0, content);
        end = scheduleFall(gain->gain(), start, pitchedLength(content, sound.playbackRate), sound.envelope);
        source->stop(end + kStopAfterEnd);
    }

    // Replaces an entry under the same key without stopping its voice, so callers fade the old one
    // out first. For a shot voice from 10 to 12 s with a 0.1 s fade-out, heldUntil is 11.9; for a
    // loop it stays infinite.
    auto& registered = target.voices()[key];
    registered = std::make_shared<Voice>(Voice{std::move(source), std::move(gain), sound.envelope.fadeOut, std::nullopt,
                                               sound.envelope.level, start, start + sound.envelope.fadeIn,
                                               end - sound.envelope.fadeOut});
    return {*registered, end};
}

void fadeOutVoice(SoundTarget& target, const VoiceKey& key, std::optional<double> when) {
    auto registered = target.voices().find(key);
    if (registered == target.voices().end()) return;
    const std::shared_ptr<Voice> voice = registered->second;
    target.voices().erase(registered);

    const double now = target.context().currentTime();
    double from = std::max(now, when && std::isfinite(*when) ? *when : now);
    // With a start at 10 s and a fade-in of 0.02 s, a release at 10.005 waits until 10.02.
    if (from >= voice->start) from = std::max(from, voice->releaseFrom);  // else it is never heard
    engine::AudioParam& gain = voice->gainNode->gain();
    if (from > now && from < voice->heldUntil) {
        // Until `from` the envelope rises (or holds) as laid out: keep it to there.
        gain.cancelScheduledValues(from);
        // The cancel also removes an event exactly at `from`, such as the end of the rise, so this
        // ramp puts the peak back there for the fade to start from.
        gain.linearRampToValueAtTime(static_cast<float>(voice->level), from);
    } else {
        from = now;
        gain.cancelScheduledValues(now);
        // Pins the present value, since a ramp runs from the event before it and would otherwise
        // start too early.
        gain.setValueAtTime(gain.value(), now);
    }
    // A player that has already ended ignores the stop.
    const double end = from + voice->fadeOutTime;
    gain.linearRampToValueAtTime(0, end);
    voice->source->stop(end);
}

// Cuts at the given time even during the rise, since releaseFrom is not consulted.
void fadeOutVoiceAt(SoundTarget& target, Voice& voice, double time) {
    const double from = std::max(time, target.context().currentTime());
    voice.gainNode->gain().cancelAndHoldAtTime(from);
    voice.gainNode->gain().linearRampToValueAtTime(0, from + voice.fadeOutTime);
    voice.source->stop(from + voice.fadeOutTime);
}

// Counts from 1, so no token equals the preview's default of 0. The counter has no lock and relies
// on calls from one thread.
std::uint64_t newVoiceToken() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace norv
