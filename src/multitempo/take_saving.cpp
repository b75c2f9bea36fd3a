/*
 * Takes a finished capture through the save dialog and then through a step of background work. The
 * step has two halves, one that writes the file and one that reports the outcome and calls `done`;
 * they share a TakeWriting, which carries the result from the first to the second.
 */
#include "multitempo/take_saving.h"

#include <QDateTime>

#include "io/capture_wav.h"
#include "io/file_filters.h"
#include "io/file_service.h"
#include "widgets/background_work.h"

namespace norv {

namespace {

// What the writing step hands back to the user-interface thread.
struct TakeWriting {
    std::shared_ptr<CaptureFile> take;
    bool written = false;
    QString error;
};

void writeInBackground(std::shared_ptr<CaptureFile> take, std::uint32_t sampleRate, const QString& path,
                       std::chrono::milliseconds progressAfter,
                       std::function<void(std::optional<QString>)> done) {
    auto work = startBusyWork({WorkKind::Encoding, "Saving the recording", true, progressAfter});
    auto writing = std::make_shared<TakeWriting>();
    writing->take = std::move(take);
    runStep(
        work,
        [writing, sampleRate, path](WorkProgress& progress) {
            writing->written = writePcm16WavFile(
                *writing->take, sampleRate, path,
                [&progress](double fraction) {
                    // The writer's progress call is also where a cancel gets through: false tells
                    // it that the user wants to stop.
                    progress.setFraction(fraction);
                    return !progress.cancelRequested();
                },
                writing->error);
            writing->take.reset();  // the capture file goes as soon as it has been read
        },
        [work, writing, path, done = std::move(done)] {
            // A cancelled writing leaves `written` false as well, but it is the user's wish and
            // not a failure to report.
            if (!writing->written && !work->cancelled()) reportSaveFailure(path, writing->error);
            done(writing->written ? std::optional(path) : std::nullopt);
        });
}

}  // namespace

void saveTake(std::shared_ptr<CaptureFile> take, std::uint32_t sampleRate,
              std::function<void(std::optional<QString> written)> done, std::chrono::milliseconds progressAfter) {
    chooseSaveDestination(multiTempoRecordingName(QDateTime::currentDateTime()), {wavAudioFilter},
                          [take, sampleRate, done, progressAfter](std::optional<QString> path) mutable {
                              if (!path) {
                                  // Lets go of this callback's hold on the capture before `done`
                                  // runs.
                                  take.reset();
                                  return done(std::nullopt);
                              }
                              // Moves the capture and `done` out of the callback, which can
                              // therefore serve one answer only.
                              writeInBackground(std::move(take), sampleRate, *path, progressAfter, std::move(done));
                          });
}

}  // namespace norv
