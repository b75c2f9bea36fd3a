#pragma once
// A JACK client for tests: registers input ports, connects them to another
// client's output ports and records what arrives into memory (storage
// reserved up front, so the process callback never allocates).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace norv::test {

class JackCapture {
public:
    // Opens `name` on the default server (JACK_DEFAULT_SERVER) with
    // `channels` input ports "in_1".."in_N" and room for `capacityFrames`.
    JackCapture(const std::string& name, unsigned channels, std::size_t capacityFrames);
    ~JackCapture();
    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;

    bool ok() const { return client_ != nullptr; }
    const std::string& error() const { return error_; }
    double sampleRate() const;
    std::string clientName() const;

    // Connects the output ports of `client` (in port order) to in_1, in_2, ...
    // Returns the number of connections made.
    int connectFrom(const std::string& client);
    // Full names of the output ports of `client`, and what a port connects to.
    std::vector<std::string> outputPortsOf(const std::string& client) const;
    std::vector<std::string> connectionsOf(const std::string& port) const;

    // Recording starts empty on start() and stops when full or on stop().
    void start();
    void stop();
    std::size_t recordedFrames() const { return recorded_.load(std::memory_order_acquire); }
    bool waitForFrames(std::size_t frames, std::chrono::milliseconds limit) const;
    // The recorded frames of one channel (call after stop() or once enough arrived).
    std::vector<float> channel(unsigned c) const;
    // Late cycles the server reported since start(). On a loaded machine a
    // late client loses a period, so a recording with an xrun is not whole.
    int xrunsWhileRecording() const { return xruns_.load(std::memory_order_acquire); }
    // The server's frame time of the first recorded frame.
    unsigned firstFrameTime() const { return firstFrame_.load(std::memory_order_acquire); }

private:
    static int onProcess(unsigned frames, void* self);
    static int onXrun(void* self);

    jack_client_t* client_ = nullptr;
    std::vector<jack_port_t*> ports_;
    std::vector<std::vector<float>> data_;
    std::atomic<bool> recording_{false};
    std::atomic<std::size_t> recorded_{0};
    std::atomic<int> xruns_{0};
    std::atomic<unsigned> firstFrame_{0};
    std::string error_;
};

}  // namespace norv::test
