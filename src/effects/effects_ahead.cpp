#include "effects/effects_ahead.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <vector>

#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "widgets/follow_changes.h"
#include "widgets/worker_pool.h"

namespace norv {

namespace {

// Edits come in bursts (a knob turned, an edge dragged): the measures are
// taken once the burst is over.
constexpr int kMeasureAfterMs = 150;

// Raised by every edit: work begun before it stops at its next slice.
std::atomic<unsigned> latestEdit{0};
int batchesUnderWay = 0;

QThreadPool& measureWorker() {
    static QThreadPool* pool = newWorkerPool(1);
    return *pool;
}

struct SliceToMeasure {
    FrameRange frames;
    bool reverse;
};

}  // namespace

void measureEffectsAhead() {
    const unsigned edit = ++latestEdit;
    std::vector<SliceToMeasure> slices;
    for (const SliceRef& slice : state.slices) {
        if (!slice) continue;
        if (const std::optional<FrameRange> frames = framesToMeasureAhead(state.audioBuffer, *slice, state.effects))
            slices.push_back({*frames, slice->reverse});
    }
    if (slices.empty()) return;
    ++batchesUnderWay;
    measureWorker().start([sample = state.audioBuffer, effects = state.effects, slices = std::move(slices), edit] {
        for (const SliceToMeasure& slice : slices) {
            if (latestEdit != edit) break;
            measureSliceAhead(sample, slice.frames, slice.reverse, effects);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { --batchesUnderWay; }, Qt::QueuedConnection);
    });
}

void measureEffectsAheadAfterEdits(QObject* owner) {
    auto* measure = new QTimer(owner);
    measure->setSingleShot(true);
    measure->setInterval(kMeasureAfterMs);
    QObject::connect(measure, &QTimer::timeout, owner, [] { measureEffectsAhead(); });
    followChanges(owner, {Change::Effects, Change::SampleReplaced, Change::SlicesReplaced, Change::SliceEdited,
                          Change::SliceSettings},
                  [measure](Change) {
                      ++latestEdit;  // what is under way measures what was
                      measure->start();
                  });
}

bool effectsMeasuresUnderWay() { return batchesUnderWay > 0; }

}  // namespace norv
