#include "input/midi/jack_midi_backend.h"

#include "input/midi/midi_port_names.h"
#include "input/midi/rtmidi_input.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace norv {

namespace {

class JackMidiBackend : public MidiBackend {
public:
    JackMidiBackend(jack_client_t* client, bool bridgedByAlsa) : client_(client), bridgedByAlsa_(bridgedByAlsa) {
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
            ports.push_back({*n, deviceDisplayName(name)});
        }
        jack_free(names);
        return ports;
    }

    std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiBytesSink sink) override {
        auto connection = openRtMidiInput(RtMidi::UNIX_JACK, port.id, std::move(sink));
        waitUntilConnectionsApply();
        return connection;
    }

private:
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

    static bool isAlsaBridge(const std::string& client) { return client == "system" || client == "a2j"; }
    static void onShutdown(void* self) { static_cast<JackMidiBackend*>(self)->serverGone_ = true; }

    jack_client_t* client_;
    bool bridgedByAlsa_;
    std::atomic<bool> serverGone_{false};
};

}  // namespace

std::unique_ptr<MidiBackend> connectJackMidi(bool bridgedByAlsa) {
    jack_status_t status;
    jack_client_t* client = jack_client_open(kMidiClientName, JackNoStartServer, &status);
    if (!client) return nullptr;
    return std::make_unique<JackMidiBackend>(client, bridgedByAlsa);
}

}  // namespace norv
