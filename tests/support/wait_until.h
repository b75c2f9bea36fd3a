#pragma once
// Runs the Qt event loop until a condition holds or a deadline passes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>

#include "widgets/background_work.h"

namespace norv::test {

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop for a while, for checks that something does not happen.
inline void pumpEvents(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

// Waits for the file work under way (writes, reads, exports) to end.
inline bool waitForBackgroundWork(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return waitUntil([] { return !anyWorkRunning(); }, timeout);
}

}  // namespace norv::test
