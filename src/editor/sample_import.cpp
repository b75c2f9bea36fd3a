#include "editor/sample_import.h"

#include <QApplication>
#include <QThread>

#include <exception>
#include <memory>
#include <string>

#include "audio/engine/base_audio_context.h"
#include "audio/engine/decoding/decoder.h"
#include "audio/output_stage.h"
#include "editor/editor_actions.h"
#include "io/file_service.h"
#include "io/log.h"

namespace norv {
namespace {

struct DecodeResult {
    std::shared_ptr<engine::AudioBuffer> sample;
    std::string error;
};

}  // namespace

void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, double windowWidth,
                              std::function<void(bool)> done) {
    const double rate = initAudioContext().sampleRate();

    auto result = std::make_shared<DecodeResult>();
    QThread* worker = QThread::create([result, rate, bytes = std::move(bytes)] {
        try {
            result->sample = engine::decodeAudio(bytes.data(), bytes.size(), rate);
        } catch (const std::exception& e) {
            result->error = e.what();
        }
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QObject::connect(worker, &QThread::finished, qApp, [worker, result, filename, windowWidth, done = std::move(done)] {
        worker->deleteLater();
        QApplication::restoreOverrideCursor();
        const bool decoded = result->sample != nullptr;
        if (decoded)
            adoptImportedSample(std::move(result->sample), filename.toStdString(), windowWidth);
        else
            logError("Audio decode error:", result->error);
        if (done) done(decoded);
    });
    worker->start();
}

void importAudioFile(double windowWidth) {
    openFileViaDialog({audioFilter}, [windowWidth](std::optional<OpenedFile> file) {
        if (file) loadAudioFromArrayBuffer(std::move(file->arrayBuffer), file->name, windowWidth);
    });
}

}  // namespace norv
