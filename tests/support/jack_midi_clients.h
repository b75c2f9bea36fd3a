#pragma once
// JACK MIDI clients for tests, on the default server: one records every
// event arriving at its input port with the server's frame time, one sends a
// schedule of messages, each at its own frame. Storage is reserved up front,
// so their process callbacks never allocate.
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace norv::test {

struct TimedMidi {
    std::uint64_t frame = 0;  // the server's frame time
    std::array<unsigned char, 3> bytes{};
    std::uint8_t size = 1;
};

class JackMidiRecorder {
public:
    // Throws std::runtime_error when the server cannot be reached.
    JackMidiRecorder(const std::string& clientName, std::size_t capacity = 1 << 16);
    ~JackMidiRecorder();
    JackMidiRecorder(const JackMidiRecorder&) = delete;
    JackMidiRecorder& operator=(const JackMidiRecorder&) = delete;

    // Connects `source` (a full port name) to the recorder's input.
    bool connectFrom(const std::string& source);
    // The events recorded so far, in order.
    std::vector<TimedMidi> events() const;
    std::size_t count() const { return count_.load(std::memory_order_acquire); }
    int xruns() const { return xruns_.load(std::memory_order_acquire); }

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<TimedMidi> events_;
    std::atomic<std::size_t> count_{0};
    std::atomic<int> xruns_{0};
};

class JackMidiScheduleSender {
public:
    // Throws std::runtime_error when the server cannot be reached.
    JackMidiScheduleSender(const std::string& clientName, const std::string& portName);
    ~JackMidiScheduleSender();
    JackMidiScheduleSender(const JackMidiScheduleSender&) = delete;
    JackMidiScheduleSender& operator=(const JackMidiScheduleSender&) = delete;

    // Sends every message of `schedule` (frames relative to a start of
    // `lead` frames from now, in increasing order); returns the server's
    // frame time the schedule counts from.
    std::uint64_t send(std::vector<TimedMidi> schedule, std::uint64_t lead);
    // All sent.
    bool done() const { return next_.load(std::memory_order_acquire) >= schedule_.size(); }
    // Some other client's input listens to the port.
    bool connected() const { return jack_port_connected(port_) > 0; }
    std::uint64_t frameTime() const { return jack_frame_time(client_); }
    std::uint32_t bufferFrames() const { return jack_get_buffer_size(client_); }
    double sampleRate() const { return jack_get_sample_rate(client_); }

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::vector<TimedMidi> schedule_;  // absolute frames, set before `armed_`
    std::atomic<bool> armed_{false};
    std::atomic<std::size_t> next_{0};
};

}  // namespace norv::test
