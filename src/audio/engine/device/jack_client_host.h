#pragma once
// The program's one JACK client, through the clients that play its output one
// after another: when a server stops, freezes or restarts, the client of the
// lost device is closed before the next opens under the same name, with the
// connections the old one had. Readers attached here (MIDI input) get their
// ports on every client and are called in its process callback, so audio and
// MIDI share one client and one wake-up per period.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "audio/engine/device/jack_period_reader.h"

typedef struct _jack_client jack_client_t;

namespace norv::engine {

class JackDevice;

class JackClientHost {
public:
    explicit JackClientHost(std::string clientName) : wantedName_(std::move(clientName)) {}
    JackClientHost(const JackClientHost&) = delete;
    JackClientHost& operator=(const JackClientHost&) = delete;

    // The name the first client asked for; once a client has opened, the name
    // the server gave it, which every later client takes again.
    std::string clientName() const;

    // Control threads. The reader's ports are registered on the client in use
    // and on every later one, and the reader is called every period from then
    // on. It stays attached until detach(), which returns once it is called no
    // more and its ports are gone.
    void attach(JackPeriodReader& reader, std::vector<JackPortSpec> ports);
    void detach(JackPeriodReader& reader);

    // Runs `use` with the client in use while its server is there (and the
    // client's generation), holding off the client's close meanwhile; false
    // (and `use` not run) when there is none.
    bool withClient(const std::function<void(jack_client_t*, std::uint64_t generation)>& use);
    // Changes each time another client takes over.
    std::uint64_t generation() const;

private:
    friend class JackDevice;
    using Connections = std::vector<std::pair<std::string, std::string>>;  // source, destination

    struct Attached {
        JackPeriodReader* reader;
        std::vector<JackPortSpec> ports;
    };

    // For the devices: a new client takes over (its readers' ports registered,
    // the remembered connections made), a closing one leaves.
    struct NameToOpen {
        std::string name;
        bool exact;  // a client has opened before: its name, exactly
    };
    NameToOpen nameToOpen() const;
    void adopt(JackDevice& device, jack_client_t* client, const std::string& name);
    void release(JackDevice& device);
    // The connections of the device's ports, while it is the one in use.
    void remember(const JackDevice& device);

    mutable std::mutex mutex_;
    std::string wantedName_;
    std::string givenName_;
    std::vector<Attached> attached_;
    JackDevice* current_ = nullptr;
    jack_client_t* client_ = nullptr;
    std::uint64_t generation_ = 0;
    bool connectionsKnown_ = false;
    Connections connections_;
};

}  // namespace norv::engine
