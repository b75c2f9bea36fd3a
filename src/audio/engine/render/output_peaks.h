#pragma once
// The loudest sample of each output channel since the control side last took
// it: raised by the render thread for every quantum, taken (and reset) by the
// control thread. Lock-free on both sides.
#include <array>
#include <atomic>

namespace norv::engine {

class OutputPeaks {
public:
    static constexpr int kChannels = 2;

    // Render thread: the quantum's peak (absolute value) of `channel`.
    void raise(int channel, float peak) noexcept {
        std::atomic<float>& held = peaks_[channel];
        float now = held.load(std::memory_order_relaxed);
        while (peak > now && !held.compare_exchange_weak(now, peak, std::memory_order_relaxed)) {
        }
    }

    // Control thread: the peak since the last take, starting anew from silence.
    float take(int channel) noexcept { return peaks_[channel].exchange(0.0f, std::memory_order_relaxed); }
    // The peak since the last take, left in place.
    float peek(int channel) const noexcept { return peaks_[channel].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<float>, kChannels> peaks_{};
};

static_assert(std::atomic<float>::is_always_lock_free);

}  // namespace norv::engine
