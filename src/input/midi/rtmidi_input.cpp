/*
 * Wraps an RtMidi input as a connection that passes each message to a sink. The callback is set
 * before the port opens, so no early message is missed, and RtMidi's own errors leave as
 * std::runtime_error.
 */
#include "input/midi/rtmidi_input.h"

#include "io/log.h"
#include "input/midi/midi_port_names.h"

#include <stdexcept>

namespace norv {

namespace {

class RtMidiConnection : public MidiInputConnection {
public:
    RtMidiConnection(RtMidi::Api api, MidiMessageSink& sink) : sink_(sink), in_(api, kMidiClientName) {
        in_.ignoreTypes(/*midiSysex=*/true, /*midiTime=*/false, /*midiSense=*/false);
        in_.setCallback(&RtMidiConnection::onMessage, this);
    }

    // RtMidi opens ports by index, so the name is looked up in the present list; the first match
    // is used. A missing name and a port that did not open both end in the throw.
    void openPort(const std::string& portId) {
        const unsigned count = in_.getPortCount();
        for (unsigned i = 0; i < count; ++i) {
            if (in_.getPortName(i) != portId) continue;
            in_.openPort(i, "in");
            if (!in_.isPortOpen()) break;
            // From here on, errors are reported on RtMidi's threads: log them instead of throwing there.
            in_.setErrorCallback(&RtMidiConnection::onError, nullptr);
            return;
        }
        throw std::runtime_error("cannot open MIDI port " + portId);
    }

private:
    static void onMessage(double, std::vector<unsigned char>* message, void* self) {
        if (message && !message->empty()) static_cast<RtMidiConnection*>(self)->sink_.deliver(*message);
    }
    static void onError(RtMidiError::Type, const std::string& text, void*) { logError("MIDI error:", text); }

    // The sink is only referenced and must outlive the connection, as RtMidi's callback delivers
    // into it.
    MidiMessageSink& sink_;
    RtMidiIn in_;
};

}  // namespace

std::unique_ptr<MidiInputConnection> openRtMidiInput(RtMidi::Api api, const std::string& portId, MidiMessageSink& sink) {
    try {
        auto connection = std::make_unique<RtMidiConnection>(api, sink);
        connection->openPort(portId);
        return connection;
    } catch (const RtMidiError& e) {
        throw std::runtime_error(e.getMessage());
    }
}

}  // namespace norv
