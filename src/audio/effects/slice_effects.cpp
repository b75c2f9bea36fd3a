#include "audio/effects/slice_effects.h"

#include <algorithm>
#include <list>
#include <map>
#include <vector>

#include "model/effects_settings.h"
#include "model/slice.h"
#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/scratch.h"
#include "audio/effects/chain_in_blocks.h"
#include "audio/effects/slice_frames.h"
#include "audio/effects/voice_buffer_filler.h"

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

// The slice's input to the chain, read from the sample as the chain asks.
ChainInBlocks::Reader sliceReader(std::shared_ptr<engine::AudioBuffer> sample, FrameRange frames, bool reverse) {
    return [sample = std::move(sample), frames, reverse](std::size_t first, std::span<double> out) {
        const auto from = static_cast<std::int64_t>(first);
        const auto to = from + static_cast<std::int64_t>(out.size());
        const FrameRange part = reverse ? FrameRange{frames.end - to, frames.end - from}
                                        : FrameRange{frames.first + from, frames.first + to};
        readSliceFrames(*sample, 0, part, reverse, out);
    };
}

std::shared_ptr<engine::AudioBuffer> processSlice(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                  FrameRange frames, bool reverse, const Effects& effects,
                                                  Delivery delivery) {
    if (delivery == Delivery::WhilePlaying) {
        const auto length = static_cast<std::size_t>(frames.length());
        auto chain = std::make_unique<ChainInBlocks>(length, sliceReader(sample, frames, reverse), effects,
                                                     sample->sampleRate());
        return deliverWhilePlaying(std::move(chain), sample->sampleRate());
    }
    thread_local std::vector<double> work;
    work.resize(static_cast<std::size_t>(frames.length()));
    readSliceFrames(*sample, 0, frames, reverse, work);
    return bufferThroughChain(work, effects, sample->sampleRate());
}

}  // namespace

std::shared_ptr<engine::AudioBuffer> applyEffectsToSlice(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                         int sliceIdx, const Slice& slice, const Effects& effects,
                                                         Delivery delivery) {
    if (!sample) return nullptr;
    const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *sample);
    if (!frames) return nullptr;

    SliceEffectsCache& c = cache();
    if (!isCachedSample(c, sample)) c = SliceEffectsCache{sample, {}, {}, 0};
    auto hit = c.byPosition.find(sliceIdx);
    if (hit != c.byPosition.end() && hit->second.frames == *frames && hit->second.reverse == slice.reverse &&
        hit->second.effects == effects) {
        c.touch(hit->second);
        // A render cannot wait for a buffer still being filled: it gets the
        // same samples whole.
        if (delivery == Delivery::WhilePlaying || hit->second.processed->filled()) return hit->second.processed;
        return processSlice(sample, *frames, slice.reverse, effects, Delivery::Whole);
    }

    auto processed = processSlice(sample, *frames, slice.reverse, effects, delivery);
    c.store(sliceIdx, CachedSlice{*frames, slice.reverse, effects, processed, {}});
    return processed;
}

std::shared_ptr<engine::AudioBuffer> deliverWhilePlaying(std::unique_ptr<ChainInBlocks> chain, double sampleRate) {
    chain->measure();
    const std::size_t length = chain->length();
    const std::size_t first = std::min(length, kFramesBeforeStart);
    auto out = first == length ? engine::AudioBuffer::create(1, length, sampleRate)
                               : engine::AudioBuffer::createFilling(1, length, sampleRate);
    chain->produce(std::span<float>(out->getChannelData(0), first));
    if (first == length) return out;
    out->publishReadable(first);
    fillWhilePlaying(out, std::move(chain));
    return out;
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
