#pragma once
// Measures how long the window's thread goes without turning its event loop:
// a 1 ms timer notes each time it fires, and the longest time between two
// firings is the longest the loop was held up (by a handler, a paint, a
// blocking call). It is measured twice: on the wall clock, and in the CPU
// time the thread itself spent in between, which leaves out the time another
// program or test had the processor. Used by tests and benchmarks of work
// that must stay off the window's thread.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace norv::test {

class LoopWatchdog : public QObject {
public:
    LoopWatchdog();

    // Forgets what was measured so far; the next gap counts from now.
    void reset();
    std::chrono::microseconds longestGap() const;
    std::chrono::microseconds longestBusyGap() const;  // in the thread's CPU time

private:
    void tick();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 lastNs_ = 0, longestNs_ = 0;
    qint64 lastCpuNs_ = 0, longestCpuNs_ = 0;
};

}  // namespace norv::test
