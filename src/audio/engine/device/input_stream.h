#pragma once
// Capture from one audio input, on a stream of its own beside the output: the
// output plays on untouched while a microphone is opened, closed or unplugged.
// The device thread copies every period into a ring reserved when the stream
// opens (it never locks, allocates or frees); the control thread takes the
// frames out. Periods that find the ring full are lost, but not their
// length: where they were, the frames taken hold silence as long.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/engine/device/rtaudio_device.h"
#include "audio/engine/render/spsc_queue.h"

namespace norv::engine {

struct InputRequest {
    DeviceApi api = DeviceApi::Jack;
    std::string deviceId;       // empty: the first input the sound system lists
    std::string ownClient;      // the program's output client, never an input
    double sampleRate = 48000;  // wanted; a device that cannot gives its own
    unsigned bufferFrames = 256;
    std::string clientName;
    double ringSeconds = 4;  // what the ring holds between two takes
};

enum class InputFailure {
    NotFound,     // the sound system has no input at all
    NotReadable,  // the device is there but did not open (busy, broken)
    Other,        // e.g. the chosen device is not there any more
};

class InputStream {
public:
    // Opens and starts the capture; null on failure, with its kind and the
    // sound system's reason.
    static std::unique_ptr<InputStream> open(const InputRequest& request, InputFailure& failure,
                                             std::string& error);
    virtual ~InputStream() = default;
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    double sampleRate() const { return sampleRate_; }
    unsigned channels() const { return channels_; }
    const std::string& deviceName() const { return deviceName_; }

    // Appends the frames captured since the last take, channels interleaved,
    // with silence in place of the periods lost in between.
    void takeFrames(std::vector<float>& out);
    // After close(): the samples lost after the last period that reached the
    // ring, which no later period marks as a gap.
    std::uint64_t samplesLostAtEnd() const { return pendingLoss_.load(std::memory_order_acquire); }
    // Stops the capture; after it returns the device thread no longer writes.
    // Frames captured before stay to be taken.
    virtual void close() = 0;
    // False once the input went away: the sound system ended the stream, or
    // (on JACK) the client it listened to left.
    virtual bool running() const = 0;
    std::uint64_t callbackCount() const { return callbacks_.load(std::memory_order_relaxed); }
    // Samples lost because nobody took them in time.
    std::uint64_t droppedSamples() const { return dropped_.load(std::memory_order_relaxed); }

protected:
    InputStream(double sampleRate, unsigned channels, std::string deviceName, std::size_t ringSamples);
    // Called on the device thread with `channels()` planes of `frames` frames.
    void deliver(const float* const* planes, unsigned frames);

private:
    double sampleRate_;
    unsigned channels_;
    std::string deviceName_;
    // A stretch of lost samples before the sample at `at` (counted from the
    // first sample the stream captured).
    struct Gap {
        std::uint64_t at = 0;
        std::uint64_t samples = 0;
    };

    SpscQueue<float> ring_;
    SpscQueue<Gap> gaps_;
    std::uint64_t pushed_ = 0;                // device thread: samples put in the ring
    std::atomic<std::uint64_t> pendingLoss_{0};  // device thread: lost since the last period kept
    std::uint64_t taken_ = 0;                 // control thread: samples taken out
    std::optional<Gap> nextGap_;              // control thread: the next gap, once seen
    std::atomic<std::uint64_t> callbacks_{0};
    std::atomic<std::uint64_t> dropped_{0};
};

std::size_t ringSamplesFor(const InputRequest& request, double sampleRate, unsigned channels);

}  // namespace norv::engine
