#pragma once
// Work that runs off the window's thread while the window shows it: the busy
// cursor, the controls that would start work of the same kind disabled, and,
// once the work has taken half a second (or the time its description gives),
// a progress window (a bar, and Cancel where stopping leaves nothing half
// written).
//
// Use: keep the shared BusyWork for as long as the work lasts (every step of
// it); run each step with runStep, which reports to the work's progress;
// let the last reference go when done. A control that starts such work calls
// disableWhileBusy once when it is built.
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace norv {

// How long work runs before its progress window shows.
inline constexpr std::chrono::milliseconds kProgressDelay{500};

enum class WorkKind { ProjectSave, ProjectLoad, Import, SliceExport, FileSave, Encoding };

// Written by the worker, read by the window; safe from any thread.
class WorkProgress {
public:
    // Done so far, 0 to 1; none while unknown (the bar then only shows activity).
    void setFraction(std::optional<double> done);
    std::optional<double> fraction() const;

    void requestCancel() { cancel_.store(true); }
    // The user pressed Cancel: the worker stops at its next safe point.
    bool cancelRequested() const { return cancel_.load(); }

private:
    std::atomic<double> fraction_{-1};
    std::atomic<bool> cancel_{false};
};

// The progress window's texts and whether it offers Cancel.
struct WorkDescription {
    WorkKind kind;
    QString title;  // "Saving project", shown above the bar
    bool cancellable = false;
    std::chrono::milliseconds progressAfter = kProgressDelay;  // the window shows after this long
};

class ProgressWindow;

class BusyWork {
public:
    explicit BusyWork(WorkDescription description);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;

    WorkProgress& progress() { return *progress_; }
    // For a worker thread, which must not hold the BusyWork itself.
    std::shared_ptr<WorkProgress> progressHandle() const { return progress_; }
    bool cancelled() const { return progress_->cancelRequested(); }

private:
    WorkDescription description_;
    std::shared_ptr<WorkProgress> progress_;
    QPointer<ProgressWindow> window_;  // shown after progressAfter
};

// Starts work of this kind: the window shows it busy until the last
// reference to the result is dropped.
std::shared_ptr<BusyWork> startBusyWork(WorkDescription description);

// Runs `step` on a thread of its own, then `then` on the window's thread.
void runOffUiThread(std::function<void()> step, std::function<void()> then);

// Runs `step` off the window's thread with the work's progress, then `then`
// on the window's thread; `work` stays alive until `then` has run.
void runStep(const std::shared_ptr<BusyWork>& work, std::function<void(WorkProgress&)> step,
             std::function<void()> then);

// Whether work of this kind, or of any kind, is running now.
bool workRunning(WorkKind kind);
bool anyWorkRunning();

// Runs `action` once no work runs: now, or when the last work ends.
void whenNoWorkRuns(std::function<void()> action);

// `control` is disabled while work of `kind` runs (and enabled again after).
void disableWhileBusy(QWidget* control, WorkKind kind);

}  // namespace norv
