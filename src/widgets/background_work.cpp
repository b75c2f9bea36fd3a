/*
 * Counts the running work of each kind and derives the busy state of the interface from those
 * counts. A BusyWork raises its count, updates the registered controls, sets the wait cursor and
 * schedules the progress window; its destructor undoes this and, when no work is left, runs the
 * waiting actions. runStep does the work on a thread of its own and keeps the BusyWork alive until
 * the follow-up has run. The counts and lists have no lock and belong to the window's thread; the
 * worker gets only the WorkProgress.
 */
#include "widgets/background_work.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "widgets/progress_window.h"

namespace norv {
namespace {

std::map<WorkKind, int>& runningCounts() {
    static std::map<WorkKind, int> counts;
    return counts;
}

struct BusyControl {
    QPointer<QWidget> control;
    WorkKind kind;
};

std::vector<BusyControl>& busyControls() {
    static std::vector<BusyControl> controls;
    return controls;
}

// Controls that were destroyed have a null QPointer and are dropped first, since the loop after it
// dereferences each one.
void updateBusyControls() {
    auto& controls = busyControls();
    std::erase_if(controls, [](const BusyControl& c) { return c.control.isNull(); });
    for (const BusyControl& c : controls) c.control->setEnabled(!workRunning(c.kind));
}

std::vector<std::function<void()>>& actionsWhenIdle() {
    static std::vector<std::function<void()>> actions;
    return actions;
}

QWidget* mainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "main") return window;
    return nullptr;
}

}  // namespace

void WorkProgress::setFraction(std::optional<double> done) {
    // -1 stands for unknown. Clamping keeps real values clear of it: -0.5 is stored as 0 and 1.2
    // as 1.
    fraction_.store(done ? std::clamp(*done, 0.0, 1.0) : -1.0);
}

std::optional<double> WorkProgress::fraction() const {
    const double done = fraction_.load();
    if (done < 0) return std::nullopt;
    return done;
}

BusyWork::BusyWork(WorkDescription description)
    : description_(std::move(description)), progress_(std::make_shared<WorkProgress>()) {
    // Raised before the update, which reads the count.
    ++runningCounts()[description_.kind];
    updateBusyControls();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    window_ = new ProgressWindow(description_.title, description_.cancellable, progress_, mainWindow());
    // window_ is also the timer's context: if the work ends sooner, the window is deleted and the
    // timer does nothing.
    QTimer::singleShot(description_.progressAfter, window_, &QWidget::show);
}

BusyWork::~BusyWork() {
    // Work still pending when the program ends is dropped with the
    // application's events: its widgets are gone or going by then.
    if (QCoreApplication::closingDown()) return;
    delete window_;
    // Override cursors stack, so each BusyWork must restore exactly the one it set.
    QApplication::restoreOverrideCursor();
    --runningCounts()[description_.kind];
    updateBusyControls();
    // The list is swapped for an empty one before it runs, so an action may start work or queue
    // another action without changing the list being walked.
    if (!anyWorkRunning())
        for (auto& action : std::exchange(actionsWhenIdle(), {})) action();
}

std::shared_ptr<BusyWork> startBusyWork(WorkDescription description) {
    return std::make_shared<BusyWork>(std::move(description));
}

void runOffUiThread(std::function<void()> step, std::function<void()> then) {
    QThread* worker = QThread::create(std::move(step));
    // `then` is taken out of the connection before it runs: what it holds (a
    // BusyWork and its window) is released here, not when Qt deletes the
    // thread object in the middle of its event handling.
    auto pending = std::make_shared<std::function<void()>>(std::move(then));
    // With qApp as context the handler runs on the application's thread, not the worker's. It is
    // connected before start() so that a very short step cannot finish unnoticed.
    QObject::connect(worker, &QThread::finished, qApp, [worker, pending] {
        worker->deleteLater();
        const std::function<void()> run = std::exchange(*pending, nullptr);
        if (run) run();
    });
    worker->start();
}

// Only the follow-up holds `work`, so the last reference is not dropped on the worker thread,
// where the destructor would touch widgets.
void runStep(const std::shared_ptr<BusyWork>& work, std::function<void(WorkProgress&)> step,
             std::function<void()> then) {
    runOffUiThread([progress = work->progressHandle(), step = std::move(step)] { step(*progress); },
                   [work, then = std::move(then)] { then(); });
}

// Kinds whose work has ended stay in the map at 0, so the values are tested and not the map's
// size.
bool anyWorkRunning() {
    return std::any_of(runningCounts().begin(), runningCounts().end(), [](const auto& kv) { return kv.second > 0; });
}

bool workRunning(WorkKind kind) {
    const auto it = runningCounts().find(kind);
    return it != runningCounts().end() && it->second > 0;
}

// The state is also set at once, so a control built while such work runs starts out disabled.
void disableWhileBusy(QWidget* control, WorkKind kind) {
    busyControls().push_back({control, kind});
    control->setEnabled(!workRunning(kind));
}

void whenNoWorkRuns(std::function<void()> action) {
    if (!anyWorkRunning()) return action();
    actionsWhenIdle().push_back(std::move(action));
}

}  // namespace norv
