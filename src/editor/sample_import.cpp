#include "editor/sample_import.h"

#include <QApplication>
#include <QThread>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "editor/editor_actions.h"
#include "io/file_service.h"
#include "io/log.h"

namespace norv {
namespace {

// The decode asked for last: only its result may replace the sample.
std::uint64_t latestDecode = 0;

}  // namespace

void decodeSampleInBackground(ByteBuffer bytes, std::function<void(DecodedSample&, bool latest)> done) {
    const double rate = initAudioContext().sampleRate();
    const std::uint64_t decode = ++latestDecode;
    auto result = std::make_shared<DecodedSample>();
    QThread* worker = QThread::create([result, rate, bytes = std::move(bytes)] {
        try {
            result->sample = engine::decodeAudio(bytes.data(), bytes.size(), rate, &result->report);
        } catch (const std::exception& e) {
            result->error = e.what();
        }
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QObject::connect(worker, &QThread::finished, qApp, [=, done = std::move(done)] {
        worker->deleteLater();
        QApplication::restoreOverrideCursor();
        done(*result, decode == latestDecode);
    });
    worker->start();
}

void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, double windowWidth,
                              std::function<void(bool)> done) {
    decodeSampleInBackground(std::move(bytes), [=, done = std::move(done)](DecodedSample& result, bool latest) {
        if (!latest) {
            if (done) done(false);  // a later import was asked for: it decides
            return;
        }
        const bool decoded = result.sample != nullptr;
        if (decoded) {
            adoptImportedSample(std::move(result.sample), filename.toStdString(), windowWidth);
            if (result.report.partial) {
                logError("Audio decode warning:", filename.toStdString() + ": " + result.report.reason);
                alert(partialImportNotice(filename, QString::fromStdString(result.report.reason)));
            }
        } else {
            logError("Audio decode error:", filename.toStdString() + ": " + result.error);
            alert(importFailureNotice(filename, QString::fromStdString(result.error)));
        }
        if (done) done(decoded);
    });
}

QString partialImportNotice(const QString& filename, const QString& reason) {
    return "\"" + filename + "\" was imported only in part: " + reason;
}

QString importFailureNotice(const QString& filename, const QString& reason) {
    return "Could not import \"" + filename + "\": " + reason;
}

void importAudioFile(double windowWidth) {
    openFileViaDialog({audioFilter, allFilesFilter}, [windowWidth](std::optional<OpenedFile> file) {
        if (file) loadAudioFromArrayBuffer(std::move(file->arrayBuffer), file->name, windowWidth);
    });
}

}  // namespace norv
