/*
 * A 1 ms timer on the watched thread stamps the wall clock and the thread's CPU clock at each
 * firing, and tick() keeps the longest step between neighbouring stamps. The CPU clock read is the
 * calling thread's, so reset() and longestBusyGap() have to be called on that same thread.
 */
#include "support/loop_watchdog.h"

#include <time.h>

#include <algorithm>

namespace norv::test {
namespace {

qint64 threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

LoopWatchdog::LoopWatchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &LoopWatchdog::tick);
    // The clock has to run before reset() takes the first stamps from it.
    clock_.start();
    reset();
    timer_.start();
}

void LoopWatchdog::reset() {
    lastNs_ = clock_.nsecsElapsed();
    lastCpuNs_ = threadCpuNs();
    longestNs_ = longestCpuNs_ = 0;
}

std::chrono::microseconds LoopWatchdog::longestGap() const {
    // A loop held up now counts up to this moment.
    return std::chrono::microseconds(std::max(longestNs_, clock_.nsecsElapsed() - lastNs_) / 1000);
}

std::chrono::microseconds LoopWatchdog::longestBusyGap() const {
    return std::chrono::microseconds(std::max(longestCpuNs_, threadCpuNs() - lastCpuNs_) / 1000);
}

void LoopWatchdog::tick() {
    const qint64 now = clock_.nsecsElapsed(), cpu = threadCpuNs();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    longestCpuNs_ = std::max(longestCpuNs_, cpu - lastCpuNs_);
    lastNs_ = now;
    lastCpuNs_ = cpu;
}

}  // namespace norv::test
