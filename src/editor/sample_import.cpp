/*
 * Turns the bytes of an audio file into the current sample. importAudioFile settles unsaved
 * changes, opens the dialog and passes the bytes to loadAudioFromArrayBuffer, which hands its
 * handling of the outcome to decodeSampleInBackground. The worker fills a shared DecodedSample,
 * and the completion step then checks whether the request is still the latest before the state is
 * changed. A caller that brings its own work must already have claimed it as the sample request.
 */
#include "editor/sample_import.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "editor/editor_actions.h"
#include "audio/waveform_cache.h"
#include "io/file_service.h"
#include "io/log.h"
#include "io/sample_requests.h"

namespace norv {
namespace {

const WorkDescription kImportWork{WorkKind::Import, "Importing audio", true};

}  // namespace

void decodeSampleInBackground(ByteBuffer bytes, std::function<void(DecodedSample&, bool latest)> done,
                              std::shared_ptr<BusyWork> work, std::optional<double> cacheWidth) {
    // Read before the step starts and captured by value, so the worker does not touch the audio
    // context.
    const double rate = initAudioContext().sampleRate();
    if (!work) {
        work = startBusyWork(kDecodeWork);
        claimSampleRequest(work);
    }
    work->progress().setFraction(std::nullopt);  // the decoder tells no progress
    // Held by both lambdas: the worker step fills it, and the completion step reads it afterwards.
    auto result = std::make_shared<DecodedSample>();
    runStep(
        work,
        [result, rate, cacheWidth, bytes = std::move(bytes)](WorkProgress& progress) mutable {
            // Freed here, on the worker, when the step ends.
            const ByteBuffer file = std::exchange(bytes, {});
            // Leaves a null sample and no error; since `latest` is false for cancelled work, this
            // is not reported as a failed decode.
            if (progress.cancelRequested()) return;
            try {
                // The callback lets a cancel take effect during the decoding, not just before it.
                engine::MemoryInput input(file.data(), file.size(), [&progress] { return progress.cancelRequested(); });
                result->sample = engine::decodeAudio(input, rate, &result->report);
                // Building the cache here spares adoptImportedSample from doing it on the
                // user-interface thread.
                if (cacheWidth && !progress.cancelRequested())
                    result->cache = generateWaveformCache(*result->sample, kWaveformPixelsPerLevel, *cacheWidth);
            } catch (const std::exception& e) {
                // Exceptions stop here as text. When decoding threw, the sample is still null,
                // which is how loadAudioFromArrayBuffer recognises a failure.
                result->error = e.what();
            }
        },
        [=, done = std::move(done)] { done(*result, isLatestSampleRequest(*work) && !work->cancelled()); });
}

void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, double windowWidth,
                              std::function<void(bool)> done, std::shared_ptr<BusyWork> work) {
    if (!work) {
        work = startBusyWork(kImportWork);
        claimSampleRequest(work);
    }
    auto finish = [=, done = std::move(done)](DecodedSample& result, bool latest) {
        if (!latest) {
            if (done) done(false);  // a later import was asked for, or this one cancelled: nothing here
            return;
        }
        // Taken before the sample is moved out: afterwards the pointer is null and `done` would be
        // told of a failure.
        const bool decoded = result.sample != nullptr;
        if (decoded) {
            adoptImportedSample(std::move(result.sample), filename.toStdString(), windowWidth,
                                std::move(result.cache));
            if (result.report.partial) {
                logError("Audio decode warning:", filename.toStdString() + ": " + result.report.reason);
                alert(partialImportNotice(filename, QString::fromStdString(result.report.reason)));
            }
        } else {
            logError("Audio decode error:", filename.toStdString() + ": " + result.error);
            alert(importFailureNotice(filename, QString::fromStdString(result.error)));
        }
        if (done) done(decoded);
    };
    decodeSampleInBackground(std::move(bytes), std::move(finish), std::move(work), windowWidth);
}

QString partialImportNotice(const QString& filename, const QString& reason) {
    return "\"" + filename + "\" was imported only in part: " + reason;
}

QString importFailureNotice(const QString& filename, const QString& reason) {
    return "Could not import \"" + filename + "\": " + reason;
}

void importAudioFile(double windowWidth) {
    // Asked before the dialog opens, so a refusal starts no work and claims no request.
    if (!mayDiscardUnsavedChanges()) return;
    // The import is a request for the sample from the moment its file is read.
    openFileViaDialog(
        {audioFilter, allFilesFilter}, kImportWork,
        [windowWidth](std::optional<OpenedFile> file, std::shared_ptr<BusyWork> work) {
            // Without a file nothing is loaded and the sample stays as it is.
            if (file)
                loadAudioFromArrayBuffer(std::move(file->arrayBuffer), file->name, windowWidth, {}, std::move(work));
        },
        claimSampleRequest);
}

}  // namespace norv
