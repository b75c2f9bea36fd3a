#include "input/midi/jack_midi_backend.h"

#include "input/midi/midi_port_names.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace norv {

namespace {

constexpr unsigned char kSystemExclusive = 0xF0;

// Each open device port is connected to an input port of the program's own
// JACK client; the client's process callback, on the server's real-time
// thread, hands the events of every input port to their sinks.
class JackMidiBackend : public MidiBackend {
public:
    JackMidiBackend(jack_client_t* client, bool bridgedByAlsa) : client_(client), bridgedByAlsa_(bridgedByAlsa) {
        jack_set_process_callback(client_, &JackMidiBackend::process, this);
        jack_on_shutdown(client_, &JackMidiBackend::onShutdown, this);
        jack_activate(client_);
    }
    ~JackMidiBackend() override { jack_client_close(client_); }

    std::vector<MidiPortInfo> listDevicePorts() override {
        std::vector<MidiPortInfo> ports;
        if (serverGone_) return ports;
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
        if (!names) return ports;
        for (const char** n = names; *n; ++n) {
            const MidiPortName name = splitJackPortName(*n);
            if (!isDevicePort(name) || (bridgedByAlsa_ && isAlsaBridge(name.client))) continue;
            ports.push_back(describeJackPort(*n, aliasesOf(jack_port_by_name(client_, *n))));
        }
        jack_free(names);
        return ports;
    }

    std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiMessageSink& sink) override;

private:
    class Connection;
    struct Input {
        std::atomic<jack_port_t*> port{nullptr};  // null while the slot is free
        MidiMessageSink* sink = nullptr;          // set before port is published
    };
    static constexpr std::size_t kMaxInputs = 64;

    static int process(jack_nframes_t frames, void* self) {
        auto* backend = static_cast<JackMidiBackend*>(self);
        backend->processing_.store(true);
        for (Input& input : backend->inputs_)
            if (jack_port_t* port = input.port.load()) forwardEvents(jack_port_get_buffer(port, frames), *input.sink);
        backend->processing_.store(false);
        return 0;
    }

    // System-exclusive messages are dropped, as for the ALSA sequencer's ports.
    static void forwardEvents(void* buffer, MidiMessageSink& sink) {
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
            if (event.buffer[0] == kSystemExclusive) continue;
            sink.deliver({event.buffer, event.size});
        }
    }

    // The slot no longer reaches the process callback once this returns.
    void release(Input& input) {
        jack_port_t* port = input.port.exchange(nullptr);
        while (processing_.load() && !serverGone_) std::this_thread::sleep_for(std::chrono::microseconds(200));
        jack_port_unregister(client_, port);
    }

    // A new connection carries events from the server's next graph cycle on;
    // waiting two cycles means no message sent after the port is announced is missed.
    void waitUntilConnectionsApply() {
        const jack_nframes_t start = jack_last_frame_time(client_);
        const jack_nframes_t twoCycles = 2 * jack_get_buffer_size(client_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!serverGone_ && jack_last_frame_time(client_) - start < twoCycles &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static std::vector<std::string> aliasesOf(const jack_port_t* port) {
        std::vector<std::string> aliases;
        if (!port) return aliases;
        std::vector<char> first(jack_port_name_size()), second(jack_port_name_size());
        char* const buffers[2] = {first.data(), second.data()};
        const int count = jack_port_get_aliases(port, buffers);
        for (int i = 0; i < count; ++i) aliases.emplace_back(buffers[i]);
        return aliases;
    }

    static bool isAlsaBridge(const std::string& client) { return client == "system" || client == "a2j"; }
    static void onShutdown(void* self) { static_cast<JackMidiBackend*>(self)->serverGone_ = true; }

    jack_client_t* client_;
    bool bridgedByAlsa_;
    std::atomic<bool> serverGone_{false};
    std::atomic<bool> processing_{false};
    std::array<Input, kMaxInputs> inputs_;
    unsigned portsMade_ = 0;
};

class JackMidiBackend::Connection : public MidiInputConnection {
public:
    Connection(JackMidiBackend& backend, Input& input) : backend_(backend), input_(input) {}
    ~Connection() override { backend_.release(input_); }

private:
    JackMidiBackend& backend_;
    Input& input_;
};

std::unique_ptr<MidiInputConnection> JackMidiBackend::open(const MidiPortInfo& port, MidiMessageSink& sink) {
    if (serverGone_) throw std::runtime_error("the JACK server has gone away");
    Input* slot = nullptr;
    for (Input& input : inputs_)
        if (!input.port.load()) {
            slot = &input;
            break;
        }
    if (!slot) throw std::runtime_error("too many MIDI ports open");

    const std::string name = "in-" + std::to_string(++portsMade_);
    jack_port_t* own = jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!own) throw std::runtime_error("cannot make a JACK MIDI input port");
    slot->sink = &sink;
    slot->port.store(own);
    auto connection = std::make_unique<Connection>(*this, *slot);
    const int result = jack_connect(client_, port.id.c_str(), jack_port_name(own));
    if (result != 0 && result != EEXIST) throw std::runtime_error("cannot connect to the JACK MIDI port " + port.id);
    waitUntilConnectionsApply();
    return connection;
}

}  // namespace

std::unique_ptr<MidiBackend> connectJackMidi(bool bridgedByAlsa) {
    jack_status_t status;
    jack_client_t* client = jack_client_open(kMidiClientName, JackNoStartServer, &status);
    if (!client) return nullptr;
    return std::make_unique<JackMidiBackend>(client, bridgedByAlsa);
}

}  // namespace norv
