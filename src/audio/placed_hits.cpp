#include "audio/placed_hits.h"

#include <algorithm>

#include "audio/engine/base_audio_context.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/sound_target.h"
#include "audio/voice.h"
#include "audio/voice_chain.h"
#include "audio/voices.h"

namespace norv {

void PlacedHits::place(SoundTarget& target, int sliceIdx, std::span<const double> times) {
    const double now = target.context().currentTime();
    std::erase_if(hits_, [now](const Hit& hit) { return hit.start <= now; });
    const VoiceKey key{sliceIdx};
    for (std::size_t i = 0; i < times.size(); ++i) {
        auto before = target.voices().find(key);
        const std::shared_ptr<Voice> previous = before != target.voices().end() ? before->second : nullptr;
        playSlice(target, sliceIdx, std::nullopt, times[i]);
        auto registered = target.voices().find(key);
        if (registered == target.voices().end() || registered->second == previous) return;  // nothing plays
        const std::shared_ptr<Voice> voice = registered->second;
        if (i + 1 < times.size()) {
            // Out of the registry, so that placing the next hit does not fade
            // this one out now: it is cut when the next one begins.
            target.voices().erase(registered);
            fadeOutVoiceAt(target, *voice, times[i + 1]);
        }
        hits_.push_back({sliceIdx, voice, std::max(times[i], now)});
    }
}

void PlacedHits::silenceNotBegun(SoundTarget& target) {
    if (hits_.empty()) return;  // the output stays closed if it is
    const double now = target.context().currentTime();
    for (const Hit& hit : hits_) {
        if (hit.start <= now) continue;
        hit.voice->source->stop(now);  // a stop before the start: never heard
        auto registered = target.voices().find(VoiceKey{hit.slice});
        if (registered != target.voices().end() && registered->second == hit.voice) target.voices().erase(registered);
    }
    hits_.clear();
}

}  // namespace norv
