#include "stretch/slice_stretch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/chain_in_blocks.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "model/tempo_stretch.h"
#include "stretch/stretched_frames.h"
#include "widgets/worker_pool.h"

namespace norv {

namespace {

// Voices take the engine's fast stretch: it keeps a second of slice well
// within a frame of the window; the loop export takes the best.
StretchRequest voiceRequest(FrameRange frames, double ratio, bool reverse) {
    return {frames, ratio, StretchQuality::Fast, false, reverse};
}

// Stretched frames through the effects, per slice position and factor.
// An entry whose frames the cache of stretched frames let go is dropped, so
// this holds no more than that cache does.
struct ProcessedStretch {
    std::weak_ptr<const StretchedFrames> from;
    Effects effects;
    std::shared_ptr<engine::AudioBuffer> processed;
};
std::map<std::pair<int, double>, ProcessedStretch>& processedStretches() {
    static std::map<std::pair<int, double>, ProcessedStretch> byKey;
    return byKey;
}

std::set<StretchRequest>& underWay() {
    static std::set<StretchRequest> requests;
    return requests;
}

QThreadPool& stretchWorkers() {
    static QThreadPool* pool = newWorkerPool(2);
    return *pool;
}

// Voices' stretches go first: a start may be waiting for one; the export's
// are only made ahead of it.
void beginStretch(const std::shared_ptr<engine::AudioBuffer>& sample, const StretchRequest& request) {
    keepStretchesFor(sample);
    if (findStretchedFrames(sample, request) || !underWay().insert(request).second) return;
    const int priority = request.quality == StretchQuality::Fast ? 1 : 0;
    stretchWorkers().start([sample, request] {
        stretchedFrames(sample, request);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [request] { underWay().erase(request); }, Qt::QueuedConnection);
    }, priority);
}

// The slice's frames and factor, when it is stretched at `playingBpm`.
std::optional<StretchRequest> requestFor(int sliceIdx, double playingBpm) {
    const std::optional<double> ratio = stretchRatio(state, playingBpm);
    const SliceRef slice = sliceAt(state, sliceIdx);
    if (!ratio || !slice || !state.audioBuffer) return std::nullopt;
    const std::optional<FrameRange> frames = sliceFramesOf(slice->start, slice->end, *state.audioBuffer);
    if (!frames) return std::nullopt;
    return voiceRequest(*frames, *ratio, slice->reverse);
}

void prepareVoiceStretch(int sliceIdx, double playingBpm) {
    if (const std::optional<StretchRequest> request = requestFor(sliceIdx, playingBpm))
        beginStretch(state.audioBuffer, *request);
}

// The slice's own frames through the effects, as the sound layer keeps them.
std::shared_ptr<engine::AudioBuffer> unstretchedBuffer(int sliceIdx, Delivery delivery) {
    const SliceRef slice = sliceAt(state, sliceIdx);
    return slice ? applyEffectsToSlice(state.audioBuffer, sliceIdx, *slice, state.effects, delivery) : nullptr;
}

// The slice stretched a block at a time while its voice plays, when the
// effects read their input once, first to last (neither the compressor nor
// the reverb runs): a start then stretches only its first frames. The engine
// studies the whole slice first. Null when the effects need it all at once.
std::shared_ptr<engine::AudioBuffer> stretchWhilePlaying(const StretchRequest& request) {
    const engine::AudioBuffer& sample = *state.audioBuffer;
    const double rate = sample.sampleRate();
    struct Source {
        std::shared_ptr<engine::AudioBuffer> sample;  // read in place when the slice lies inside it forwards
        std::vector<float> copy;                      // the frames otherwise
        std::optional<BlockStretcher> stretcher;
    };
    auto source = std::make_shared<Source>();
    auto read = [source](std::size_t first, std::span<double> out) {
        BlockStretcher& stretcher = *source->stretcher;
        while (stretcher.frames(0).size() < first + out.size() && stretcher.feedBlock()) {
        }
        const float* frames = stretcher.frames(0).data() + first;
        std::copy(frames, frames + out.size(), out.begin());
    };
    const auto sliceFrames = static_cast<double>(request.frames.length());
    const auto length = static_cast<std::size_t>(std::llround(sliceFrames * request.ratio));  // as the stretch holds it
    auto chain = std::make_unique<ChainInBlocks>(length, read, state.effects, rate);
    if (chain->measuresWholeInput()) return nullptr;

    const FrameRange frames = request.frames;
    std::span<const float> input;
    if (!request.reverse && frames.first >= 0 && frames.end <= static_cast<std::int64_t>(sample.length())) {
        source->sample = state.audioBuffer;
        input = {sample.getChannelData(0) + frames.first, static_cast<std::size_t>(frames.length())};
    } else {
        std::vector<double> work(static_cast<std::size_t>(frames.length()));
        readSliceFrames(sample, 0, frames, request.reverse, work);
        source->copy.assign(work.begin(), work.end());
        input = source->copy;
    }
    const std::span<const float> channels[] = {input};
    source->stretcher.emplace(channels, rate, request.ratio, request.quality);
    return deliverWhilePlaying(std::move(chain), rate);
}

}  // namespace

std::shared_ptr<engine::AudioBuffer> sliceVoiceBuffer(int sliceIdx, double playingBpm, Delivery delivery) {
    const std::optional<StretchRequest> request = requestFor(sliceIdx, playingBpm);
    if (!request) return unstretchedBuffer(sliceIdx, delivery);
    auto frames = findStretchedFrames(state.audioBuffer, *request);
    if (!frames) {
        // At once: stretched while it plays where the effects allow it, else
        // as the slice is; never later than without stretching. The whole
        // stretch is handed to a worker once the voice has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [sample = std::weak_ptr(state.audioBuffer), request = *request] {
                if (auto current = sample.lock()) beginStretch(current, request);
            },
            Qt::QueuedConnection);
        if (delivery == Delivery::WhilePlaying) {
            if (auto stretched = stretchWhilePlaying(*request)) return stretched;
        }
        return unstretchedBuffer(sliceIdx, delivery);
    }
    auto& byKey = processedStretches();
    std::erase_if(byKey, [](const auto& entry) { return entry.second.from.expired(); });
    ProcessedStretch& kept = byKey[{sliceIdx, request->ratio}];
    const double rate = state.audioBuffer->sampleRate();
    const bool fresh = kept.from.lock() != frames || kept.effects != state.effects || !kept.processed;
    if (fresh && delivery == Delivery::WhilePlaying) {
        auto read = [frames](std::size_t first, std::span<double> out) {
            std::copy_n(frames->front().begin() + static_cast<std::ptrdiff_t>(first), out.size(), out.begin());
        };
        auto chain = std::make_unique<ChainInBlocks>(frames->front().size(), read, state.effects, rate);
        kept = {frames, state.effects, deliverWhilePlaying(std::move(chain), rate)};
    } else if (fresh || (delivery == Delivery::Whole && !kept.processed->filled())) {
        // A render cannot wait for a buffer still being filled.
        auto whole = applyEffectsToFrames(frames->front(), state.effects, rate);
        if (!fresh) return whole;
        kept = {frames, state.effects, whole};
    }
    return kept.processed;
}

void prepareStretchedSlices() {
    if (!state.audioBuffer) return;
    for (int i = 0; i < static_cast<int>(state.slices.size()); ++i) prepareVoiceStretch(i, currentSceneOf(state).bpm);
    prepareMultiTempoStretches();
    for (int i = 0; i < static_cast<int>(state.slices.size()); ++i) {
        if (const std::optional<StretchRequest> voice = requestFor(i, currentSceneOf(state).bpm))
            beginStretch(state.audioBuffer, loopExportStretch(voice->frames, voice->ratio, voice->reverse));
    }
}

void prepareMultiTempoStretches() {
    for (const MultiTempoSlot& slot : state.multiTempoSlices) prepareVoiceStretch(slot.sliceIdx, slot.bpm);
}

bool stretchesUnderWay() { return !underWay().empty(); }

void invalidateSliceStretches() {
    processedStretches().clear();
    invalidateStretchedFrames();
}

}  // namespace norv
