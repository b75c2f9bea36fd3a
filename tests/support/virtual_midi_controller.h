#pragma once
// A MIDI controller for tests: a JACK client with one MIDI output port that
// sends the messages given to it, each as one event of the next cycle.
// Unplugging (destroying) it stops its processing before anything is freed.
#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace norv::test {

class VirtualMidiController {
public:
    // Throws std::runtime_error when the JACK server cannot be reached.
    VirtualMidiController(const std::string& clientName, const std::string& portName);
    ~VirtualMidiController();

    VirtualMidiController(const VirtualMidiController&) = delete;
    VirtualMidiController& operator=(const VirtualMidiController&) = delete;

    // Gives the port an alias, as a bridge names the port it stands for.
    void addAlias(const std::string& alias);

    // Queues one message (1 to 255 bytes) for the next cycle. From one thread only.
    void send(const std::vector<unsigned char>& message);

    // Sends three-byte messages in one cycle, each at its frame offset (in
    // increasing order), and returns the server's frame time of that cycle;
    // nullopt when no cycle took them within a second.
    struct Timed {
        unsigned offset;
        std::array<unsigned char, 3> message;
    };
    std::optional<unsigned> sendInOneCycle(const std::vector<Timed>& messages);

private:
    static int process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    jack_ringbuffer_t* pending_ = nullptr;
    static constexpr std::size_t kMaxTimed = 8;
    std::array<Timed, kMaxTimed> timed_{};
    std::size_t timedCount_ = 0;
    std::atomic<bool> timedPending_{false};
    std::atomic<unsigned> timedFrame_{0};
};

}  // namespace norv::test
