/*
 * Serves a slice's processed buffer from a cache and runs the effect chain only on a miss.
 * applyEffectsToSlice turns the slice into frames, empties the cache when the sample buffer is a
 * different one, then compares the entry's frames and settings with the current ones before
 * processSlice does the work. The cache is one static object without a lock, so its callers have
 * to share a thread.
 */
#include "effects/dsp/slice_effects.h"

#include <map>
#include <vector>

#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "effects/dsp/effect_chain.h"
#include "effects/dsp/scratch.h"
#include "effects/dsp/slice_frames.h"

namespace norv {

namespace {

struct CachedSlice {
    FrameRange frames;
    Effects effects;
    std::shared_ptr<engine::AudioBuffer> processed;
};

// Results for one sample buffer, held weakly and compared by owner: while the
// weak reference lives, a buffer that replaced a freed one cannot take over its
// identity, even at the same address.
struct SliceEffectsCache {
    std::weak_ptr<engine::AudioBuffer> sample;
    std::map<int, CachedSlice> byPosition;
};

SliceEffectsCache& cache() {
    static SliceEffectsCache instance;
    return instance;
}

// Neither pointer ordering before the other means that both share one control block. An empty weak
// reference never matches a loaded sample, so the first call after an invalidation starts a fresh
// cache.
bool isCachedSample(const SliceEffectsCache& c, const std::shared_ptr<engine::AudioBuffer>& sample) {
    return !c.sample.owner_before(sample) && !sample.owner_before(c.sample);
}

std::shared_ptr<engine::AudioBuffer> processSlice(const engine::AudioBuffer& sample, FrameRange frames,
                                                  const Effects& effects) {
    thread_local std::vector<double> work;
    work.resize(static_cast<std::size_t>(frames.length()));
    readChannelFrames(sample, 0, frames, work);
    runEffectChain(work, effects, sample.sampleRate());

    auto out = engine::AudioBuffer::create(1, work.size(), sample.sampleRate());
    float* target = out->getChannelData(0);
    for (std::size_t i = 0; i < work.size(); ++i) target[i] = static_cast<float>(work[i]);
    releaseIfLarge(work);
    return out;
}

}  // namespace

std::shared_ptr<engine::AudioBuffer> applyEffectsToSlice(int sliceIdx) {
    const std::shared_ptr<engine::AudioBuffer>& sample = state.audioBuffer;
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!sample || !slice) return nullptr;
    const std::optional<FrameRange> frames = sliceFrameRange(slice->start, slice->end, sample->sampleRate());
    if (!frames) return nullptr;

    SliceEffectsCache& c = cache();
    if (!isCachedSample(c, sample)) c = SliceEffectsCache{sample, {}};
    auto hit = c.byPosition.find(sliceIdx);
    if (hit != c.byPosition.end() && hit->second.frames == *frames && hit->second.effects == state.effects)
        return hit->second.processed;

    auto processed = processSlice(*sample, *frames, state.effects);
    // One result per position: starting a slice with settings A, then B, then A again runs the
    // chain three times. A caller still holding the replaced buffer keeps it alive through its own
    // pointer.
    c.byPosition[sliceIdx] = CachedSlice{*frames, state.effects, processed};
    return processed;
}

void invalidateSliceEffectsCache() { cache() = SliceEffectsCache{}; }

}  // namespace norv
