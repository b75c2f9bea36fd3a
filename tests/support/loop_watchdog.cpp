#include "support/loop_watchdog.h"

#include <algorithm>

namespace norv::test {

LoopWatchdog::LoopWatchdog() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &LoopWatchdog::tick);
    clock_.start();
    timer_.start();
}

void LoopWatchdog::reset() {
    lastNs_ = clock_.nsecsElapsed();
    longestNs_ = 0;
}

std::chrono::microseconds LoopWatchdog::longestGap() const {
    // A loop held up now counts up to this moment.
    const qint64 open = clock_.nsecsElapsed() - lastNs_;
    return std::chrono::microseconds(std::max(longestNs_, open) / 1000);
}

void LoopWatchdog::tick() {
    const qint64 now = clock_.nsecsElapsed();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
}

}  // namespace norv::test
