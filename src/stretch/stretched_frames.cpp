/*
 * Makes stretched copies of a sample's frames and keeps them in one process-wide cache that
 * belongs to a single sample buffer at a time. stretchedFrames looks for a kept result first; on a
 * miss it reads and stretches the frames with the lock released, then takes the lock again to
 * store them. stretchedFramesOf claims the cache for its sample and spreads the misses over
 * threads that go through stretchedFrames too. The cache's own methods do not lock, so their
 * callers must hold its lock.
 */
#include "stretch/stretched_frames.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <tuple>

#include "audio/engine/audio_buffer.h"

namespace norv {

namespace {

// Counts the frame data alone and takes the first channel's length for all of them: two channels
// of 48000 frames give 2 x 48000 x 4 = 384000 bytes.
std::size_t bytesOf(const StretchedFrames& frames) {
    return frames.empty() ? 0 : frames.size() * frames.front().size() * sizeof(float);
}

// `recency` points at the request's node in recentFirst. List iterators survive a splice, so a hit
// can move the node without touching this entry.
struct Kept {
    std::shared_ptr<const StretchedFrames> frames;
    std::list<StretchRequest>::iterator recency;
};

// Results for one sample buffer, held weakly and compared by owner, so a
// buffer that replaced a freed one never takes over its results.
struct StretchedFramesCache {
    // Guards every field below.
    std::mutex lock;
    std::weak_ptr<engine::AudioBuffer> sample;
    std::map<StretchRequest, Kept> byRequest;
    // Holds exactly one node for each entry of byRequest, so looking up back() in the map finds an
    // entry as long as the list is not empty.
    std::list<StretchRequest> recentFirst;
    std::size_t bytes = 0;

    // Two pointers have the same owner when neither orders before the other. This still works once
    // the sample is freed. An empty pointer matches an empty cache, which is why
    // findStretchedFrames tests for null itself.
    bool holds(const std::shared_ptr<engine::AudioBuffer>& other) const {
        return !sample.owner_before(other) && !other.owner_before(sample);
    }
    void reset(const std::shared_ptr<engine::AudioBuffer>& other) {
        sample = other;
        byRequest.clear();
        recentFirst.clear();
        bytes = 0;
    }
    // The map entry goes last, because the size and the list position are read from it.
    void forget(std::map<StretchRequest, Kept>::iterator entry) {
        bytes -= bytesOf(*entry->second.frames);
        recentFirst.erase(entry->second.recency);
        byRequest.erase(entry);
    }
    // Two threads may have made the same request at once; the older result is forgotten first so
    // that its bytes are not counted twice.
    void store(const StretchRequest& request, std::shared_ptr<const StretchedFrames> frames) {
        if (auto old = byRequest.find(request); old != byRequest.end()) forget(old);
        const std::size_t size = bytesOf(*frames);
        // Without this return the loop below would empty the cache and then ask for the back of an
        // empty list.
        if (size > kStretchedFramesCacheBytes) return;
        while (bytes + size > kStretchedFramesCacheBytes) forget(byRequest.find(recentFirst.back()));
        // The node has to exist before the map entry that stores its iterator.
        recentFirst.push_front(request);
        byRequest.emplace(request, Kept{std::move(frames), recentFirst.begin()});
        bytes += size;
    }
};

StretchedFramesCache& cache() {
    static StretchedFramesCache instance;
    return instance;
}

StretchedFrames stretchFromSample(const engine::AudioBuffer& sample, const StretchRequest& request) {
    const std::size_t channels = request.allChannels ? sample.numberOfChannels() : 1;
    std::vector<std::vector<float>> read(channels);
    std::vector<double> work(static_cast<std::size_t>(request.frames.length()));
    for (std::size_t c = 0; c < channels; ++c) {
        readSliceFrames(sample, c, request.frames, request.reverse, work);
        read[c].assign(work.begin(), work.end());
    }
    std::vector<std::span<const float>> spans(read.begin(), read.end());
    return timeStretch(spans, sample.sampleRate(), request.ratio, request.quality);
}

// The cores this process may run on (a container or taskset may allow
// fewer than the machine has).
std::size_t usableCores() {
    // hardware_concurrency may give 0 when the count is unknown, so the fallback is at least 1.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&allowed));
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

std::shared_ptr<const StretchedFrames> findStretchedFrames(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                           const StretchRequest& request) {
    StretchedFramesCache& c = cache();
    const std::lock_guard held(c.lock);
    if (!sample || !c.holds(sample)) return nullptr;
    const auto hit = c.byRequest.find(request);
    if (hit == c.byRequest.end()) return nullptr;
    // Moves the node to the front without copying it; `recency` stays valid.
    c.recentFirst.splice(c.recentFirst.begin(), c.recentFirst, hit->second.recency);
    return hit->second.frames;
}

// The lock is not held during the stretch, so other threads can look up or store meanwhile.
// `sample` must not be null: a null one is never found and would be read from.
std::shared_ptr<const StretchedFrames> stretchedFrames(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                       const StretchRequest& request) {
    if (auto kept = findStretchedFrames(sample, request)) return kept;
    auto made = std::make_shared<const StretchedFrames>(stretchFromSample(*sample, request));
    StretchedFramesCache& c = cache();
    const std::lock_guard held(c.lock);
    // A result for a sample that has since been replaced is handed back but
    // not kept: it would drop the results of the one in use.
    if (!c.holds(sample) && c.sample.expired()) c.reset(sample);
    if (c.holds(sample)) c.store(request, made);
    return made;
}

// Drops another sample's results even if that sample is still alive, unlike stretchedFrames, which
// leaves them in place.
void keepStretchesFor(const std::shared_ptr<engine::AudioBuffer>& sample) {
    StretchedFramesCache& c = cache();
    const std::lock_guard held(c.lock);
    if (!c.holds(sample)) c.reset(sample);
}

std::vector<std::shared_ptr<const StretchedFrames>> stretchedFramesOf(
    const std::shared_ptr<engine::AudioBuffer>& sample, std::span<const StretchRequest> requests) {
    keepStretchesFor(sample);
    std::vector<std::shared_ptr<const StretchedFrames>> results(requests.size());
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < requests.size(); ++i)
        if (!(results[i] = findStretchedFrames(sample, requests[i]))) missing.push_back(i);

    // Each thread takes the next missing request until none is left; the
    // first failure stops them and is thrown here.
    std::atomic<std::size_t> next = 0;
    // Only the thread that turns this from false to true writes `failure`, so the pointer needs no
    // lock.
    std::atomic<bool> failed = false;
    std::exception_ptr failure;
    auto work = [&] {
        // next++ hands out each index once, so no two threads write the same slot of `results`.
        for (std::size_t k = next++; k < missing.size() && !failed; k = next++) {
            try {
                results[missing[k]] = stretchedFrames(sample, requests[missing[k]]);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    };
    // The calling thread counts as one: 5 missing requests on 4 cores start 3 helpers. With
    // nothing missing no helper starts and work() returns at once.
    const std::size_t threads = std::min(missing.size(), usableCores());
    std::vector<std::jthread> helpers;
    try {
        for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads than asked: those there are do all of it.
    }
    work();
    // This must come before `failure` and `results` are read, since helpers may still be writing
    // them.
    helpers.clear();  // joins them
    if (failure) std::rethrow_exception(failure);
    return results;
}

void invalidateStretchedFrames() {
    StretchedFramesCache& c = cache();
    const std::lock_guard held(c.lock);
    // Leaves the cache without an owner, so the next stretchedFrames call can claim it. Results
    // already handed out live on with their holders.
    c.reset(nullptr);
}

std::size_t stretchedFramesBytes() {
    StretchedFramesCache& c = cache();
    const std::lock_guard held(c.lock);
    return c.bytes;
}

}  // namespace norv
