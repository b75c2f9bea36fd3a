#pragma once
// A MIDI system the input service listens to (the ALSA sequencer, a JACK
// server, or a stand-in under test). Every call is made from the service's
// worker thread; message sinks are called on the system's own threads.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace norv {

struct MidiPortInfo {
    std::string id;    // unique within its system, stable while the port exists
    std::string name;  // shown to the user
    // The underlying port this one stands for, the same under every system
    // that shows it (an ALSA sequencer address such as "20:0"); empty when
    // unknown, the port then being a device of its own.
    std::string device;

    bool operator==(const MidiPortInfo&) const = default;
};

// When a message is to sound, where its system tells: the time on the output
// context's clock (one period after the frame it came at, so a period's
// messages keep their spacing), and the period it was read in. Unknown for
// systems that give no times.
struct MidiTiming {
    double when = std::numeric_limits<double>::quiet_NaN();
    std::int64_t period = -1;  // the output frame the period starts at

    bool known() const { return period >= 0; }
};

// Receives each complete MIDI message of the ports opened with it, on the
// systems' own threads, a JACK server's real-time thread among them: deliver()
// never blocks, locks or allocates.
class MidiMessageSink {
public:
    virtual void deliver(std::span<const unsigned char> message, MidiTiming timing = {}) noexcept = 0;

protected:
    ~MidiMessageSink() = default;
};

// An open input port; closing it (destroying it) stops its messages before it returns.
class MidiInputConnection {
public:
    virtual ~MidiInputConnection() = default;
    // False once the port no longer delivers through it (its system's client
    // was replaced): it is then opened again.
    virtual bool alive() const { return true; }
};

class MidiBackend {
public:
    virtual ~MidiBackend() = default;
    // False while the system cannot be reached (a JACK server not running yet).
    virtual bool reachable() { return true; }
    // The source ports that are devices, in the system's order.
    virtual std::vector<MidiPortInfo> listDevicePorts() = 0;
    // Opens a port and hands each of its messages to sink, which outlives the
    // connection. Throws std::exception on failure.
    virtual std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiMessageSink& sink) = 0;
};

// Connects to the MIDI systems that can be reached; none when there are none.
using MidiBackendConnector = std::function<std::vector<std::unique_ptr<MidiBackend>>()>;

}  // namespace norv
