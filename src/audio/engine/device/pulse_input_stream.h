#pragma once
// Capture from one source of the PulseAudio-protocol server (PulseAudio, or
// PipeWire's pulse server), chosen by its name, as stereo at the wanted rate:
// the server converts. A reading thread of the stream's own hands each block
// on; a source that goes away (or a server that stops) ends the stream, which
// shows as a stream that stopped.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "audio/engine/device/input_stream.h"

struct pa_simple;

namespace norv::engine {

class PulseInputStream final : public InputStream {
public:
    static std::unique_ptr<InputStream> open(const InputRequest& request, InputFailure& failure, std::string& error);
    ~PulseInputStream() override;

    void close() override;
    bool running() const override { return reading_.load(std::memory_order_acquire); }

private:
    PulseInputStream(pa_simple* stream, double sampleRate, std::string deviceName, const InputRequest& request);
    void read();

    pa_simple* stream_;
    unsigned blockFrames_;
    std::vector<float> interleaved_;
    std::vector<float> planes_;
    std::atomic<bool> reading_{true};
    std::atomic<bool> stopping_{false};
    std::thread reader_;
};

}  // namespace norv::engine
