/*
 * Exports the bar in three stages: a snapshot taken on the calling thread, the rendering on a pool
 * thread, and effects, encoding and saving back on the application's thread. The worker uses only
 * the snapshot and its own result, so the live record is never read from the pool. Both are held
 * by shared pointers that the queued call takes along, which keeps them alive between the stages
 * and apart from other exports.
 */
#include "sequencer/export/loop_export.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "io/export_name.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/wav_encoder.h"
#include "model/state.h"
#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"

namespace norv {
namespace {

const QString kNothingToExport = QStringLiteral("No slices or sequencer pattern to export");
const QString kExportFailed = QStringLiteral("Error exporting sequencer loop");

void reportFailure(const std::string& reason) {
    logError("Sequencer loop export error:", reason);
    alert(kExportFailed);
}

// What the worker hands back: the rendered bar, or why there is none.
struct RenderedLoop {
    std::vector<float> samples;
    // Set when rendering threw; the samples are then not to be used.
    std::optional<std::string> failure;
};

// On the user-interface thread: the effect chain as it now stands, timed at
// the rate the bar was rendered at, then the file under the name now shown.
void finishLoopExport(const LoopSnapshot& snapshot, const RenderedLoop& rendered) {
    // A failure in the worker is reported only here, so that the alert is shown from the
    // user-interface thread.
    if (rendered.failure) return reportFailure(*rendered.failure);
    const double rate = snapshot.sample->sampleRate();
    ByteBuffer wav;
    try {
        // The effect chain works in place on doubles, so the rendered floats are widened into a
        // copy first.
        std::vector<double> samples(rendered.samples.begin(), rendered.samples.end());
        runEffectChain(samples, state.effects, rate);
        wav = encodeWavFile(samples, static_cast<std::uint32_t>(rate));
    } catch (const std::exception& e) {
        return reportFailure(e.what());
    }
    downloadWAV(std::move(wav), loopExportName(QString::fromStdString(state.sampleName)));
}

}  // namespace

// A shown name "break.take2.wav" gives "break_sequencer_loop.wav".
QString loopExportName(const QString& shownName) {
    return exportBaseName(shownName) + "_sequencer_loop.wav";
}

void exportSequencerLoop() {
    // The later stages read the sample without testing it, so it must exist from here on. Slices
    // whose pattern gives no hits do pass, and a bar without voices is exported.
    if (!state.audioBuffer || state.slices.empty()) {
        alert(kNothingToExport);
        return;
    }
    auto snapshot = std::make_shared<const LoopSnapshot>(takeLoopSnapshot(state));
    QThreadPool::globalInstance()->start([snapshot] {
        auto rendered = std::make_shared<RenderedLoop>();
        try {
            // No exception may leave a pool task, so whatever is thrown becomes text for the last
            // stage.
            rendered->samples = renderLoop(*snapshot);
        } catch (const std::exception& e) {
            rendered->failure = e.what();
        } catch (...) {
            rendered->failure = "unknown error";
        }
        // Queued on the application object, the call runs in that object's thread once its event
        // loop reaches it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [snapshot, rendered] { finishLoopExport(*snapshot, *rendered); },
            Qt::QueuedConnection);
    });
}

}  // namespace norv
