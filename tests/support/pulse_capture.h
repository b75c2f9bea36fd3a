#pragma once
// Records a PulseAudio-protocol source (a sink's monitor) into memory, as
// 32-bit float stereo at 48 kHz in blocks of 128 frames, on a thread of its
// own. Each block's arrival time is kept, so a frame can be placed on the
// steady clock: the earliest arrival relative to its frames, once the stream
// has settled, marks when frame 0 was captured (late wake-ups of the reading
// thread only come later).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace norv::test {

class PulseCapture {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr unsigned kRate = 48000;
    static constexpr unsigned kBlockFrames = 128;
    // Blocks of the first quarter second, which place no frame on the clock.
    static constexpr std::size_t kSettleBlocks = kRate / 4 / kBlockFrames;

    PulseCapture(const std::string& server, const std::string& source, double capacitySeconds);
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    std::size_t recordedFrames() const { return recorded_.load(std::memory_order_acquire); }
    // Runs the event loop until `frames` have been recorded.
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds limit) const;
    void stop();
    std::vector<float> channel(unsigned c) const;
    // When frame `frame` reached the source, at the latest.
    Clock::time_point timeOfFrame(std::size_t frame) const;

private:
    void record();

    void* stream_ = nullptr;  // pa_simple
    std::string error_;
    std::vector<float> frames_;  // interleaved
    std::vector<Clock::time_point> arrivals_;  // per block, when its read returned
    std::atomic<std::size_t> recorded_{0};
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace norv::test
