#include "editor/sample_import.h"

#include <QApplication>
#include <QThread>

#include <exception>
#include <memory>
#include <string>

#include "io/log.h"
#include "app/main_window.h"
#include "app/startup_hooks.h"
#include "model/state.h"
#include "app/ui.h"
#include "app/views.h"
#include "audio/engine/audio_context.h"
#include "audio/engine/decoding/decoder.h"
#include "editor/editor_actions.h"
#include "io/file_service.h"

namespace norv {
namespace {

constexpr double kFallbackWindowWidth = 1280;

struct DecodeResult {
    std::shared_ptr<engine::AudioBuffer> sample;
    std::string error;
};

double windowContentWidth() { return ui().main ? ui().main->width() : kFallbackWindowWidth; }

void adoptSample(std::shared_ptr<engine::AudioBuffer> sample, const QString& filename) {
    adoptImportedSample(std::move(sample), windowContentWidth());
    updateSampleInfo(filename);
}

}  // namespace

void loadAudioFromArrayBuffer(ByteBuffer bytes, const QString& filename, std::function<void(bool)> done) {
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
    QObject::connect(worker, &QThread::finished, qApp, [worker, result, filename, done = std::move(done)] {
        worker->deleteLater();
        QApplication::restoreOverrideCursor();
        const bool decoded = result->sample != nullptr;
        if (decoded)
            adoptSample(std::move(result->sample), filename);
        else
            logError("Audio decode error:", result->error);
        if (done) done(decoded);
    });
    worker->start();
}

void importAudioFile() {
    openFileViaDialog({audioFilter}, [](std::optional<OpenedFile> file) {
        if (file) loadAudioFromArrayBuffer(std::move(file->arrayBuffer), file->name);
    });
}

}  // namespace norv
