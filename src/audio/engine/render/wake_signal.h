#pragma once
// Wakes a thread that waits on a file descriptor (a QSocketNotifier, poll)
// when there is something for it to take. Raising it costs one write() for
// the first raise after the waiter cleared it and nothing after that: no
// lock and no allocation, so a real-time thread may raise it.
#include <atomic>

namespace norv::engine {

class WakeSignal {
public:
    // Throws std::system_error when the descriptor cannot be made.
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Readable from the first raise() until clear().
    int descriptor() const { return fd_; }
    void raise() noexcept;
    // The waiter calls this before it takes what there is: a raise that
    // comes in while it takes then wakes it again instead of being lost.
    void clear() noexcept;

private:
    int fd_ = -1;
    std::atomic<bool> raised_{false};
};

}  // namespace norv::engine
