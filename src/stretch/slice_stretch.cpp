#include "stretch/slice_stretch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <map>
#include <set>
#include <utility>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "model/tempo_stretch.h"
#include "stretch/stretched_frames.h"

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
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return *pool;
}

// Voices' stretches go first: a start may be waiting for one; the export's
// are only made ahead of it.
void beginStretch(const std::shared_ptr<engine::AudioBuffer>& sample, const StretchRequest& request) {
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
std::shared_ptr<engine::AudioBuffer> unstretchedBuffer(int sliceIdx) {
    const SliceRef slice = sliceAt(state, sliceIdx);
    return slice ? applyEffectsToSlice(state.audioBuffer, sliceIdx, *slice, state.effects) : nullptr;
}

}  // namespace

std::shared_ptr<engine::AudioBuffer> sliceVoiceBuffer(int sliceIdx, double playingBpm) {
    const std::optional<StretchRequest> request = requestFor(sliceIdx, playingBpm);
    if (!request) return unstretchedBuffer(sliceIdx);
    auto frames = findStretchedFrames(state.audioBuffer, *request);
    if (!frames) {
        // As the slice is, at once: never later than without stretching. The
        // stretch is handed to a worker once the voice has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [sample = std::weak_ptr(state.audioBuffer), request = *request] {
                if (auto current = sample.lock()) beginStretch(current, request);
            },
            Qt::QueuedConnection);
        return unstretchedBuffer(sliceIdx);
    }
    auto& byKey = processedStretches();
    std::erase_if(byKey, [](const auto& entry) { return entry.second.from.expired(); });
    ProcessedStretch& kept = byKey[{sliceIdx, request->ratio}];
    if (kept.from.lock() != frames || kept.effects != state.effects || !kept.processed) {
        kept = {frames, state.effects,
                applyEffectsToFrames(frames->front(), state.effects, state.audioBuffer->sampleRate())};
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
