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

    // Below this (-60 dBFS) the output counts as silent: nothing a meter shows.
    static constexpr float kSilentBelow = 0.001f;

    // Render thread: the quantum's peak (absolute value) of `channel`. True
    // when it makes the channel sound where it was silent since the last take.
    bool raise(int channel, float peak) noexcept {
        std::atomic<float>& held = peaks_[channel];
        float now = held.load(std::memory_order_relaxed);
        const float before = now;
        while (peak > now && !held.compare_exchange_weak(now, peak, std::memory_order_relaxed)) {
        }
        return before <= kSilentBelow && peak > kSilentBelow;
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
