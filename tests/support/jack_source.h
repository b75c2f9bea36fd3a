#pragma once
// A JACK client for tests that plays a known signal: output ports
// "out_1".."out_N", each repeating its channel of the signal from the first
// period on (storage set up front, so the process callback never allocates).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace norv::test {

class JackSource {
public:
    // Opens `name` on the default server (JACK_DEFAULT_SERVER); every channel
    // of `signal` has the same length.
    JackSource(const std::string& name, std::vector<std::vector<float>> signal);
    ~JackSource();
    JackSource(const JackSource&) = delete;
    JackSource& operator=(const JackSource&) = delete;

    bool ok() const { return client_ != nullptr; }
    const std::string& error() const { return error_; }
    std::string clientName() const;
    // Frames played so far.
    std::uint64_t framesPlayed() const { return played_.load(std::memory_order_acquire); }
    // The latency JACK states for signals arriving at `port` (another client's input), in frames.
    unsigned captureLatencyOf(const std::string& port) const;
    // Input ports connected to out_1.
    std::vector<std::string> listeners() const;

private:
    static int onProcess(unsigned frames, void* self);

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> ports_;
    std::vector<std::vector<float>> signal_;
    std::atomic<std::uint64_t> played_{0};
    std::string error_;
};

// A pseudo-random signal, so a stretch of it shows where it came from: values in
// ±[0.1, 0.9] on a 1/65536 grid (exact in float, never 0).
std::vector<float> distinctSignal(std::size_t frames, std::uint32_t seed);

}  // namespace norv::test
