#include "multitempo/take_saving.h"

#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>

#include "io/capture_wav.h"
#include "io/file_filters.h"
#include "io/file_service.h"

namespace norv {

namespace {

constexpr int kProgressSteps = 1000;
constexpr int kProgressPollMs = 50;

// What the writing thread and the user-interface thread share.
struct TakeWriting {
    std::shared_ptr<CaptureFile> take;
    std::uint32_t sampleRate = 0;
    QString path;
    std::atomic<int> progress{0};
    std::atomic<bool> cancelled{false};
    bool written = false;
    QString error;
    std::chrono::milliseconds progressAfter{};
    bool over = false;  // user-interface thread: the writing has ended
};

// The progress bar, made only once the writing has lasted half a second.
QProgressDialog* makeProgress(const std::shared_ptr<TakeWriting>& writing) {
    auto* progress = new QProgressDialog("Saving the recording…", "Cancel", 0, kProgressSteps);
    progress->setObjectName("takeProgress");
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(writing->progress);
    QObject::connect(progress, &QProgressDialog::canceled, progress, [writing] { writing->cancelled = true; });
    auto* poll = new QTimer(progress);
    QObject::connect(poll, &QTimer::timeout, progress, [progress, writing] {
        if (!progress->wasCanceled()) progress->setValue(writing->progress);
    });
    poll->start(kProgressPollMs);
    return progress;
}

void writeInBackground(std::shared_ptr<TakeWriting> writing,
                       std::function<void(std::optional<QString>)> done) {
    QThread* worker = QThread::create([writing] {
        writing->written = writePcm16WavFile(
            *writing->take, writing->sampleRate, writing->path,
            [&writing = *writing](double fraction) {
                writing.progress = static_cast<int>(fraction * kProgressSteps);
                return !writing.cancelled;
            },
            writing->error);
        writing->take.reset();  // the capture file goes as soon as it has been read
    });
    auto progress = std::make_shared<QPointer<QProgressDialog>>();
    QTimer::singleShot(writing->progressAfter, worker, [progress, writing] {
        if (!writing->over) *progress = makeProgress(writing);
    });
    QObject::connect(worker, &QThread::finished, qApp, [worker, progress, writing, done = std::move(done)] {
        writing->over = true;
        worker->deleteLater();
        if (*progress) (*progress)->deleteLater();
        if (!writing->written && !writing->cancelled) reportSaveFailure(writing->path, writing->error);
        done(writing->written ? std::optional(writing->path) : std::nullopt);
    });
    worker->start();
}

}  // namespace

void saveTake(std::shared_ptr<CaptureFile> take, std::uint32_t sampleRate,
              std::function<void(std::optional<QString> written)> done, std::chrono::milliseconds progressAfter) {
    chooseSaveDestination(multiTempoRecordingName(QDateTime::currentDateTime()), {wavAudioFilter},
                          [take, sampleRate, done, progressAfter](std::optional<QString> path) mutable {
                              if (!path) {
                                  take.reset();
                                  return done(std::nullopt);
                              }
                              auto writing = std::make_shared<TakeWriting>();
                              writing->take = std::move(take);
                              writing->sampleRate = sampleRate;
                              writing->path = *path;
                              writing->progressAfter = progressAfter;
                              writeInBackground(std::move(writing), std::move(done));
                          });
}

}  // namespace norv
