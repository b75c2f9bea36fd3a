#include "audio/effects/slice_effects.h"

#include <list>
#include <map>
#include <vector>

#include "model/effects_settings.h"
#include "model/slice.h"
#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/scratch.h"
#include "audio/effects/slice_frames.h"

namespace norv {

namespace {

struct CachedSlice {
    FrameRange frames;
    bool reverse;
    Effects effects;
    std::shared_ptr<engine::AudioBuffer> processed;
    std::list<int>::iterator recency;  // this slice's place in SliceEffectsCache::recentFirst
};

std::size_t bytesOf(const engine::AudioBuffer& buffer) { return buffer.length() * buffer.numberOfChannels() * sizeof(float); }

// Results for one sample buffer, held weakly and compared by owner: while the
// weak reference lives, a buffer that replaced a freed one cannot take over its
// identity, even at the same address. At most kSliceEffectsCacheBytes are
// held; the least recently used results go first.
struct SliceEffectsCache {
    std::weak_ptr<engine::AudioBuffer> sample;
    std::map<int, CachedSlice> byPosition;
    std::list<int> recentFirst;  // slice positions, the most recently used first
    std::size_t bytes = 0;

    void forget(std::map<int, CachedSlice>::iterator entry) {
        bytes -= bytesOf(*entry->second.processed);
        recentFirst.erase(entry->second.recency);
        byPosition.erase(entry);
    }

    void store(int position, CachedSlice slice) {
        if (auto old = byPosition.find(position); old != byPosition.end()) forget(old);
        const std::size_t size = bytesOf(*slice.processed);
        if (size > kSliceEffectsCacheBytes) return;
        while (bytes + size > kSliceEffectsCacheBytes) forget(byPosition.find(recentFirst.back()));
        recentFirst.push_front(position);
        slice.recency = recentFirst.begin();
        byPosition.emplace(position, std::move(slice));
        bytes += size;
    }

    void touch(CachedSlice& slice) { recentFirst.splice(recentFirst.begin(), recentFirst, slice.recency); }
};

SliceEffectsCache& cache() {
    static SliceEffectsCache instance;
    return instance;
}

bool isCachedSample(const SliceEffectsCache& c, const std::shared_ptr<engine::AudioBuffer>& sample) {
    return !c.sample.owner_before(sample) && !sample.owner_before(c.sample);
}

// The chain over `work` (left as scratch), as a one-channel float buffer.
std::shared_ptr<engine::AudioBuffer> bufferThroughChain(std::vector<double>& work, const Effects& effects,
                                                        double sampleRate) {
    runEffectChain(work, effects, sampleRate);
    auto out = engine::AudioBuffer::create(1, work.size(), sampleRate);
    float* target = out->getChannelData(0);
    for (std::size_t i = 0; i < work.size(); ++i) target[i] = static_cast<float>(work[i]);
    releaseIfLarge(work);
    return out;
}

std::shared_ptr<engine::AudioBuffer> processSlice(const engine::AudioBuffer& sample, FrameRange frames, bool reverse,
                                                  const Effects& effects) {
    thread_local std::vector<double> work;
    work.resize(static_cast<std::size_t>(frames.length()));
    readSliceFrames(sample, 0, frames, reverse, work);
    return bufferThroughChain(work, effects, sample.sampleRate());
}

}  // namespace

std::shared_ptr<engine::AudioBuffer> applyEffectsToSlice(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                         int sliceIdx, const Slice& slice, const Effects& effects) {
    if (!sample) return nullptr;
    const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *sample);
    if (!frames) return nullptr;

    SliceEffectsCache& c = cache();
    if (!isCachedSample(c, sample)) c = SliceEffectsCache{sample, {}, {}, 0};
    auto hit = c.byPosition.find(sliceIdx);
    if (hit != c.byPosition.end() && hit->second.frames == *frames && hit->second.reverse == slice.reverse &&
        hit->second.effects == effects) {
        c.touch(hit->second);
        return hit->second.processed;
    }

    auto processed = processSlice(*sample, *frames, slice.reverse, effects);
    c.store(sliceIdx, CachedSlice{*frames, slice.reverse, effects, processed, {}});
    return processed;
}

std::shared_ptr<engine::AudioBuffer> applyEffectsToFrames(std::span<const float> frames, const Effects& effects,
                                                          double sampleRate) {
    if (frames.empty()) return nullptr;
    thread_local std::vector<double> work;
    work.assign(frames.begin(), frames.end());
    return bufferThroughChain(work, effects, sampleRate);
}

void invalidateSliceEffectsCache() { cache() = SliceEffectsCache{}; }

std::size_t sliceEffectsCacheBytes() { return cache().bytes; }

}  // namespace norv
