#include "audio/placed_hits.h"

#include <algorithm>
#include <limits>

#include "audio/engine/base_audio_context.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/nodes/gain_node.h"
#include "audio/sound_target.h"
#include "audio/voice.h"
#include "audio/voices.h"

namespace norv {

void PlacedHits::place(SoundTarget& target, int sliceIdx, const VoiceSound& sound, std::span<const double> times) {
    const double now = target.context().currentTime();
    // A hit whose cut has come, or that is never cut and has begun, needs nothing more.
    std::erase_if(hits_, [now](const Hit& hit) { return hit.start <= now && hit.cutAt.value_or(now) <= now; });
    const VoiceKey key{sliceIdx};
    for (std::size_t i = 0; i < times.size(); ++i) {
        startSliceVoice(target, sliceIdx, sound, times[i]);
        auto registered = target.voices().find(key);
        Hit hit{sliceIdx, registered->second, std::max(times[i], now), std::nullopt, {}, std::nullopt};
        if (i + 1 < times.size()) {
            // Out of the registry, so that placing the next hit does not fade
            // this one out now: it is cut when the next one begins.
            target.voices().erase(registered);
            hit.cutAt = std::max(times[i + 1], now);
            hit.tail = hit.voice->gainNode->gain().eventsFrom(*hit.cutAt);
            hit.stop = hit.voice->source->stopTime();
            fadeOutVoiceAt(target, *hit.voice, *hit.cutAt);
        }
        hits_.push_back(std::move(hit));
    }
}

void PlacedHits::silenceNotBegun(SoundTarget& target) {
    if (hits_.empty()) return;  // the output stays closed if it is
    const double now = target.context().currentTime();
    for (const Hit& hit : hits_) {
        if (hit.start > now) {
            hit.voice->source->stop(now);  // a stop before the start: never heard
            auto registered = target.voices().find(VoiceKey{hit.slice});
            if (registered != target.voices().end() && registered->second == hit.voice)
                target.voices().erase(registered);
        }
    }
    for (const Hit& hit : hits_)
        if (hit.start <= now && hit.cutAt && *hit.cutAt > now) restoreUncut(target, hit);
    hits_.clear();
}

void PlacedHits::restoreUncut(SoundTarget& target, const Hit& hit) {
    engine::AudioParam& gain = hit.voice->gainNode->gain();
    gain.cancelScheduledValues(*hit.cutAt);
    for (const engine::ParamEvent& event : hit.tail) {
        if (event.type == engine::ParamEvent::Type::SetValue)
            gain.setValueAtTime(event.value, event.time);
        else
            gain.linearRampToValueAtTime(event.value, event.time);
    }
    // A voice without a stop (a loop) gets one that never comes.
    hit.voice->source->stop(hit.stop.value_or(std::numeric_limits<double>::max()));
    target.voices().try_emplace(VoiceKey{hit.slice}, hit.voice);
}

}  // namespace norv
