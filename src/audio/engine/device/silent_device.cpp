/*
 * Drives the engine without hardware: a thread calls deliver() once per buffer period and drops
 * the result. When doze() returns a descriptor, the thread sleeps on it and on the stop signal,
 * and the destructor uses that signal to end the thread.
 */
#include "audio/engine/device/silent_device.h"

#include <poll.h>
#include <pthread.h>

#include <cerrno>
#include <chrono>

namespace norv::engine {

SilentDevice::SilentDevice(double sampleRate, unsigned channels, unsigned bufferFrames)
    : sampleRate_(sampleRate), channels_(channels), bufferFrames_(bufferFrames),
      storage_(static_cast<std::size_t>(channels) * bufferFrames) {
    for (unsigned c = 0; c < channels; ++c) planes_.push_back(storage_.data() + static_cast<std::size_t>(c) * bufferFrames);
}

SilentDevice::~SilentDevice() {
    // Set before the signal is raised, so a thread woken by it finds the flag set.
    stopping_.store(true);
    stop_.raise();
    if (thread_.joinable()) thread_.join();
}

void SilentDevice::startStream() {
    thread_ = std::thread([this] { run(); });
    // Linux allows 15 characters for a thread name, exactly the length of kThreadName.
    pthread_setname_np(thread_.native_handle(), kThreadName);
}

void SilentDevice::run() {
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(bufferFrames_) / sampleRate_));
    auto deadline = Clock::now();
    while (!stopping_.load()) {
        deliver(nullptr, 0, planes_.data(), channels_, bufferFrames_);
        if (const int bell = doze(); bell >= 0) {
            sleepUntilRung(bell);
            // Time spent asleep is not made up.
            deadline = Clock::now();
            continue;
        }
        // Stepping the deadline, not the current time, keeps late wake-ups from adding up.
        deadline += period;
        const auto now = Clock::now();
        // After a long stall (a suspended machine) resume from now instead of catching up.
        if (now - deadline > std::chrono::milliseconds(500)) deadline = now;
        std::this_thread::sleep_until(deadline);
    }
}

void SilentDevice::sleepUntilRung(int bell) {
    pollfd waits[2] = {{bell, POLLIN, 0}, {stop_.descriptor(), POLLIN, 0}};
    while (!stopping_.load() && poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
}

}  // namespace norv::engine
