/*
 * Runs the frames of a slice through the effect chain and keeps the results, so that an unchanged
 * slice costs only a lookup. A request is resolved to a frame range, then looked up by slice
 * position; on a miss the chain runs either over the whole list on the calling thread, or over the
 * first frames only, the filler's worker doing the rest. Two stores outlive a call: the result
 * cache, which has no lock, so calls that reach it must not overlap, and the measures taken ahead,
 * which a mutex guards.
 */
#include "audio/effects/slice_effects.h"

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <mutex>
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

// The position finds an entry, but frames, direction and effects must also match before it counts
// as a hit.
struct CachedSlice {
    FrameRange frames;
    bool reverse;
    Effects effects;
    std::shared_ptr<engine::AudioBuffer> processed;
    std::list<int>::iterator recency;  // this slice's place in SliceEffectsCache::recentFirst
};

// Taken from the full length, even for a buffer still being filled, so that an entry takes off the
// total what it added: 48000 mono frames count as 192000 bytes.
std::size_t bytesOf(const engine::AudioBuffer& buffer) { return buffer.length() * buffer.numberOfChannels() * sizeof(float); }

// Results for one sample buffer, held weakly and compared by owner: while the
// weak reference lives, a buffer that replaced a freed one cannot take over its
// identity, even at the same address. At most kSliceEffectsCacheBytes are
// held; the least recently used results go first.
struct SliceEffectsCache {
    std::weak_ptr<engine::AudioBuffer> sample;
    // Holds the same positions as recentFirst, one entry each, and bytes is the sum of their
    // sizes; forget and store change all three together.
    std::map<int, CachedSlice> byPosition;
    std::list<int> recentFirst;  // slice positions, the most recently used first
    std::size_t bytes = 0;

    // The map entry goes last, because the size and the place in the list are read from it. A
    // voice that shares the buffer keeps it alive.
    void forget(std::map<int, CachedSlice>::iterator entry) {
        bytes -= bytesOf(*entry->second.processed);
        recentFirst.erase(entry->second.recency);
        byPosition.erase(entry);
    }

    void store(int position, CachedSlice slice) {
        // Comes before the size test, so a result too large to keep still removes the outdated one
        // at its position.
        if (auto old = byPosition.find(position); old != byPosition.end()) forget(old);
        const std::size_t size = bytesOf(*slice.processed);
        // Also guarantees that the eviction loop ends: a size within the limit fits at the latest
        // when bytes is 0, whereas a larger one would go on to call back() on an empty list.
        if (size > kSliceEffectsCacheBytes) return;
        while (bytes + size > kSliceEffectsCacheBytes) forget(byPosition.find(recentFirst.back()));
        recentFirst.push_front(position);
        // A list iterator stays valid while other nodes come and go, so it can be kept in the
        // entry until forget uses it.
        slice.recency = recentFirst.begin();
        byPosition.emplace(position, std::move(slice));
        bytes += size;
    }

    // splice relinks the node without copying it, so slice.recency still points at it afterwards.
    void touch(CachedSlice& slice) { recentFirst.splice(recentFirst.begin(), recentFirst, slice.recency); }
};

SliceEffectsCache& cache() {
    static SliceEffectsCache instance;
    return instance;
}

// Same owner means that neither orders before the other. The empty reference of a fresh or
// invalidated cache does not match a sample that has an owner, so the next request starts the
// cache anew.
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
    // Has to follow the copy, since it may free the list.
    releaseIfLarge(work);
    return out;
}

// The slice's input to the chain, read from the sample as the chain asks.
ChainInBlocks::Reader sliceReader(std::shared_ptr<engine::AudioBuffer> sample, FrameRange frames, bool reverse) {
    // The reader holds its own share of the sample, so the frames stay readable for as long as the
    // reader exists, on whichever thread it is called.
    return [sample = std::move(sample), frames, reverse](std::size_t first, std::span<double> out) {
        const auto from = static_cast<std::int64_t>(first);
        const auto to = from + static_cast<std::int64_t>(out.size());
        // A reversed slice is read from its end backwards. For frames [100, 200) and blocks of 10,
        // the first block reads [190, 200) and turns it round, giving 199 down to 190; the second
        // reads [180, 190).
        const FrameRange part = reverse ? FrameRange{frames.end - to, frames.end - from}
                                        : FrameRange{frames.first + from, frames.first + to};
        readSliceFrames(*sample, 0, part, reverse, out);
    };
}

// Measures taken ahead, the most recent last; no more than kMeasuresKept.
struct MeasuredSlice {
    // Weak, so that a few kept numbers do not hold a whole sample in memory.
    std::weak_ptr<engine::AudioBuffer> sample;
    FrameRange frames;
    bool reverse;
    Effects effects;
    ChainMeasures measures;

    bool isFor(const std::shared_ptr<engine::AudioBuffer>& s, FrameRange f, bool r, const Effects& e) const {
        return !sample.owner_before(s) && !s.owner_before(sample) && frames == f &&
               reverse == r && effects == e;
    }
};
constexpr std::size_t kMeasuresKept = 1024;

struct MeasuresAhead {
    std::mutex lock;
    std::deque<MeasuredSlice> kept;
};

MeasuresAhead& measuresAhead() {
    static MeasuresAhead instance;
    return instance;
}

// Returns a copy made under the lock, so it stays good when another thread drops the entry.
std::optional<ChainMeasures> findMeasures(const std::shared_ptr<engine::AudioBuffer>& sample, FrameRange frames,
                                          bool reverse, const Effects& effects) {
    MeasuresAhead& m = measuresAhead();
    const std::lock_guard hold(m.lock);
    for (const MeasuredSlice& slice : m.kept)
        if (slice.isFor(sample, frames, reverse, effects)) return slice.measures;
    return std::nullopt;
}

std::unique_ptr<ChainInBlocks> sliceChain(const std::shared_ptr<engine::AudioBuffer>& sample, FrameRange frames,
                                          bool reverse, const Effects& effects) {
    return std::make_unique<ChainInBlocks>(static_cast<std::size_t>(frames.length()),
                                           sliceReader(sample, frames, reverse), effects, sample->sampleRate());
}

std::shared_ptr<engine::AudioBuffer> processSlice(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                  FrameRange frames, bool reverse, const Effects& effects,
                                                  Delivery delivery) {
    if (delivery == Delivery::WhilePlaying) {
        auto chain = sliceChain(sample, frames, reverse, effects);
        // Only chains that need the whole input pay for the lock and the search. Measures found
        // must be handed over before deliverWhilePlaying calls measure().
        if (chain->measuresWholeInput())
            if (const std::optional<ChainMeasures> measures = findMeasures(sample, frames, reverse, effects))
                chain->useMeasures(*measures);
        return deliverWhilePlaying(std::move(chain), sample->sampleRate());
    }
    thread_local std::vector<double> work;
    // May leave samples of an earlier slice in the list; readSliceFrames overwrites every element,
    // with 0 outside the sample.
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
    // Results of one sample at a time are kept: another sample drops them all.
    if (!isCachedSample(c, sample)) c = SliceEffectsCache{sample, {}, {}, 0};
    auto hit = c.byPosition.find(sliceIdx);
    if (hit != c.byPosition.end() && hit->second.frames == *frames && hit->second.reverse == slice.reverse &&
        hit->second.effects == effects) {
        c.touch(hit->second);
        // A render cannot wait for a buffer still being filled: it gets the
        // same samples whole.
        if (delivery == Delivery::WhilePlaying || hit->second.processed->filled()) return hit->second.processed;
        // Not stored, so the entry keeps the buffer that the worker is filling.
        return processSlice(sample, *frames, slice.reverse, effects, Delivery::Whole);
    }

    auto processed = processSlice(sample, *frames, slice.reverse, effects, delivery);
    // Stored even while it is being filled. The cache's share also keeps the worker going after
    // the voice has let go, since the filler gives up a buffer that nobody else holds.
    c.store(sliceIdx, CachedSlice{*frames, slice.reverse, effects, processed, {}});
    return processed;
}

std::shared_ptr<engine::AudioBuffer> deliverWhilePlaying(std::unique_ptr<ChainInBlocks> chain, double sampleRate) {
    chain->measure();
    const std::size_t length = chain->length();
    // A slice of up to 4096 frames is finished here and never reaches the worker.
    const std::size_t first = std::min(length, kFramesBeforeStart);
    auto out = first == length ? engine::AudioBuffer::create(1, length, sampleRate)
                               : engine::AudioBuffer::createFilling(1, length, sampleRate);
    chain->produce(std::span<float>(out->getChannelData(0), first));
    if (first == length) return out;
    // Published before the handover, so the readable count is set by one thread at a time. For
    // 100000 frames it goes 4096 here, then 36864, 69632 and 100000 from the worker.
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

std::optional<FrameRange> framesToMeasureAhead(const std::shared_ptr<engine::AudioBuffer>& sample,
                                               const Slice& slice, const Effects& effects) {
    if (!sample) return std::nullopt;
    const std::optional<FrameRange> frames = sliceFramesOf(slice.start, slice.end, *sample);
    // At 48 kHz the threshold is 240000 frames.
    if (!frames || static_cast<double>(frames->length()) < kMeasureAheadSeconds * sample->sampleRate())
        return std::nullopt;
    if (!chainMeasuresWholeInput(effects) || findMeasures(sample, *frames, slice.reverse, effects)) return std::nullopt;
    return frames;
}

void measureSliceAhead(const std::shared_ptr<engine::AudioBuffer>& sample, FrameRange frames, bool reverse,
                       const Effects& effects) {
    const std::unique_ptr<ChainInBlocks> chain = sliceChain(sample, frames, reverse, effects);
    // Done before taking the lock, so a start that looks for measures does not wait for this long
    // pass.
    chain->measure();
    MeasuresAhead& m = measuresAhead();
    const std::lock_guard hold(m.lock);
    std::erase_if(m.kept, [](const MeasuredSlice& slice) { return slice.sample.expired(); });
    // Drops the oldest taken, however recently it was used. Testing for equality is enough, as
    // each call adds one entry.
    if (m.kept.size() == kMeasuresKept) m.kept.pop_front();
    m.kept.push_back({sample, frames, reverse, effects, chain->measures()});
}

void invalidateSliceEffectsCache() { cache() = SliceEffectsCache{}; }

std::size_t sliceEffectsCacheBytes() { return cache().bytes; }

}  // namespace norv
