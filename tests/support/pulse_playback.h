#pragma once
// Plays a stereo signal, over and over, to a sink of a PulseAudio-protocol
// server, on a thread of its own until it goes (as a microphone hears a
// steady sound).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace norv::test {

class PulsePlayback {
public:
    static constexpr unsigned kRate = 48000;
    // `interleaved`: stereo frames at kRate.
    PulsePlayback(const std::string& server, const std::string& sink, std::vector<float> interleaved);
    ~PulsePlayback();
    PulsePlayback(const PulsePlayback&) = delete;
    PulsePlayback& operator=(const PulsePlayback&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    void play();

    void* stream_ = nullptr;  // pa_simple
    std::string error_;
    std::vector<float> signal_;
    std::atomic<bool> stop_{false};
    std::thread player_;
};

}  // namespace norv::test
