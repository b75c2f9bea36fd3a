/*
 * Feeds JACK MIDI events to a message sink through one input port on a shared client. The worker
 * side lists ports and makes connections inside withClient(), while readPeriod() runs on the
 * real-time thread and shares only the atomic sink_ with it. All connections end at the same input
 * port, so events carry no trace of their source. A generation number ties each connection to the
 * client it was made on.
 */
#include "input/midi/jack_midi_backend.h"

#include "input/midi/midi_port_names.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace norv {

namespace {

constexpr unsigned char kSystemExclusive = 0xF0;

class JackMidiBackend : public MidiBackend, private engine::JackPeriodReader {
public:
    JackMidiBackend(std::shared_ptr<engine::JackClientHost> host, bool bridgedByAlsa)
        : host_(std::move(host)), bridgedByAlsa_(bridgedByAlsa) {
        // This is the only port requested, hence buffers[0] in readPeriod().
        host_->attach(*this, {{kJackMidiInputPort, /*midi=*/true, /*input=*/true}});
    }
    ~JackMidiBackend() override { host_->detach(*this); }

    bool reachable() override {
        // The empty callback is a probe: only the result of withClient(), whether a client was
        // there, matters.
        return host_->withClient([](jack_client_t*, std::uint64_t) {});
    }

    std::vector<MidiPortInfo> listDevicePorts() override {
        std::vector<MidiPortInfo> ports;
        host_->withClient([&](jack_client_t* client, std::uint64_t) {
            const std::string own = jack_get_client_name(client);
            // Output ports are the ones that send MIDI, so they are the sources to listen to.
            const char** names = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput);
            for (const char** n = names; n && *n; ++n) {
                const MidiPortName name = splitJackPortName(*n);
                // Skips the client's own ports, ports that are no devices and, when ALSA is read
                // directly, its mirrored ports.
                if (name.client == own || !isDevicePort(name) || (bridgedByAlsa_ && isAlsaBridge(name.client))) continue;
                ports.push_back(describeJackPort(*n, aliasesOf(jack_port_by_name(client, *n))));
            }
            // JACK allocates the array, and returns null when no port matches.
            if (names) jack_free(names);
        });
        return ports;
    }

    std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiMessageSink& sink) override;

private:
    class Connection;

    void readPeriod(const engine::JackPeriod& period, std::span<void* const> buffers) noexcept override {
        // Pairs with the release store in open(). The sink is null until a port is first opened.
        MidiMessageSink* sink = sink_.load(std::memory_order_acquire);
        void* buffer = buffers[0];
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        if (count == 0 || !sink) return;
        // A negative output frame means the clock position is unknown, and the timing then keeps
        // its unknown defaults.
        const bool timed = period.outputFrame >= 0;
        for (jack_nframes_t i = 0; i < count; ++i) {
            jack_midi_event_t event;
            // System-exclusive messages are dropped, as for the ALSA sequencer's ports.
            if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0 || event.buffer[0] == kSystemExclusive) continue;
            MidiTiming timing;
            if (timed) {
                timing.period = period.outputFrame;
                // For example, with a period at frame 48000, 256 frames long, an event at offset
                // 64 and a rate of 48000, this gives 48320 / 48000, about 1.0067 seconds.
                timing.when = static_cast<double>(period.outputFrame + period.frames + event.time) / period.sampleRate;
            }
            // The bytes are a view into JACK's buffer for this period, so the sink must copy what
            // it keeps.
            sink->deliver({event.buffer, event.size}, timing);
        }
    }

    // Under the host's lock: the client stays open meanwhile.
    static std::string inputPortOf(jack_client_t* client) {
        return std::string(jack_get_client_name(client)) + ":" + kJackMidiInputPort;
    }

    static std::vector<std::string> aliasesOf(const jack_port_t* port) {
        std::vector<std::string> aliases;
        // The port can vanish between the listing and the lookup by name.
        if (!port) return aliases;
        std::vector<char> first(jack_port_name_size()), second(jack_port_name_size());
        char* const buffers[2] = {first.data(), second.data()};
        const int count = jack_port_get_aliases(port, buffers);
        for (int i = 0; i < count; ++i) aliases.emplace_back(buffers[i]);
        return aliases;
    }

    static bool isAlsaBridge(const std::string& client) { return client == "system" || client == "a2j"; }

    std::shared_ptr<engine::JackClientHost> host_;
    bool bridgedByAlsa_;
    std::atomic<MidiMessageSink*> sink_{nullptr};
};

// A device port connected to the client's MIDI input, on the client that was
// in use when it was opened.
class JackMidiBackend::Connection : public MidiInputConnection {
public:
    Connection(engine::JackClientHost& host, std::string source, std::uint64_t generation)
        : host_(host), source_(std::move(source)), generation_(generation) {}
    ~Connection() override {
        // If the client was replaced, its connections went with it and there is nothing to undo.
        if (!alive()) return;
        host_.withClient([&](jack_client_t* client, std::uint64_t) {
            jack_disconnect(client, source_.c_str(), inputPortOf(client).c_str());
        });
    }
    bool alive() const override {
        return host_.generation() == generation_ && host_.withClient([](jack_client_t*, std::uint64_t) {});
    }

private:
    // A plain reference, so connections must be destroyed before the backend whose shared pointer
    // keeps the host, as MidiInputService::run() does.
    engine::JackClientHost& host_;
    std::string source_;
    std::uint64_t generation_;
};

std::unique_ptr<MidiInputConnection> JackMidiBackend::open(const MidiPortInfo& port, MidiMessageSink& sink) {
    // Stored before connecting, so the first events already find a sink. There is one sink for the
    // whole backend: opening with another redirects every port.
    sink_.store(&sink, std::memory_order_release);
    int result = 0;
    std::uint64_t generation = 0;
    const bool reached = host_->withClient([&](jack_client_t* client, std::uint64_t inUse) {
        // Taken in the same call as the connection, so the number belongs to the client that was
        // connected.
        generation = inUse;
        result = jack_connect(client, port.id.c_str(), inputPortOf(client).c_str());
    });
    if (!reached) throw std::runtime_error("the JACK server has gone away");
    // EEXIST means the two ports are already connected, which counts as success.
    if (result != 0 && result != EEXIST) throw std::runtime_error("cannot connect to the JACK MIDI port " + port.id);
    return std::make_unique<Connection>(*host_, port.id, generation);
}

}  // namespace

std::unique_ptr<MidiBackend> connectJackMidi(std::shared_ptr<engine::JackClientHost> host, bool bridgedByAlsa) {
    if (!host) return nullptr;
    return std::make_unique<JackMidiBackend>(std::move(host), bridgedByAlsa);
}

}  // namespace norv
