/*
 * Finds the clients that play audio into JACK and records one or two channels from one of them.
 * Listing uses a short-lived client; a stream keeps its own from open until close. open picks the
 * source, then listenTo registers ports, activates the client and connects it, after which
 * onProcess passes each period to deliver on JACK's thread. The shutdown callback only sets a
 * flag, which running combines with the state of the connections.
 */
#include "audio/engine/device/jack_input_stream.h"

#include <jack/jack.h>

#include <algorithm>

namespace norv::engine {

namespace {

struct JackSourceClient {
    std::string name;
    std::vector<std::string> ports;  // full port names, in JACK's order
};

// JACK calls a second client of the same name "<name>-01" and so on.
bool isOwnClient(const std::string& name, const std::string& ownClient) {
    // The hyphen keeps unrelated names apart: for "app", both "app" and "app-01" match, but
    // "apple" does not. An empty ownClient excludes nothing.
    return !ownClient.empty() && (name == ownClient || name.rfind(ownClient + "-", 0) == 0);
}

std::vector<JackSourceClient> sourceClients(jack_client_t* client, const std::string& ownClient) {
    std::vector<JackSourceClient> sources;
    // The result is null when no port matches, and otherwise an array ended by a null entry that
    // must go back through jack_free.
    const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    for (std::size_t i = 0; ports && ports[i]; ++i) {
        const std::string port = ports[i];
        const std::string name = port.substr(0, port.find(':'));
        if (isOwnClient(name, ownClient)) continue;
        // Searching all groups, not just the last, keeps a client in one entry even if its ports
        // are not adjacent in the list.
        auto it = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.name == name; });
        if (it == sources.end()) it = sources.insert(sources.end(), JackSourceClient{name, {}});
        it->ports.push_back(port);
    }
    if (ports) jack_free(ports);
    return sources;
}

jack_client_t* openClient(const std::string& name, std::string& error) {
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (!client) error = "JACK: no server answered (status " + std::to_string(static_cast<int>(status)) + ")";
    return client;
}

}  // namespace

// An empty list with no error means the server answered but nobody else plays audio. The listing
// client registers no ports, so it cannot appear in its own result.
InputListing listJackInputs(const std::string& ownClient) {
    InputListing listing;
    jack_client_t* client = openClient("norv-list", listing.error);
    if (!client) return listing;
    for (const JackSourceClient& source : sourceClients(client, ownClient))
        listing.devices.push_back({source.name, source.name});
    jack_client_close(client);
    return listing;
}

JackInputStream::JackInputStream(jack_client_t* client, unsigned channels, std::string deviceName,
                                 const InputRequest& request)
    : InputStream(jack_get_sample_rate(client), channels, std::move(deviceName),
                  ringSamplesFor(request, jack_get_sample_rate(client), channels)),
      client_(client) {}

std::unique_ptr<InputStream> JackInputStream::open(const InputRequest& request, InputFailure& failure,
                                                   std::string& error) {
    jack_client_t* client = openClient(request.clientName, error);
    if (!client) {
        failure = InputFailure::NotFound;
        return nullptr;
    }
    const std::vector<JackSourceClient> sources = sourceClients(client, request.ownClient);
    const auto source = std::find_if(sources.begin(), sources.end(), [&](const JackSourceClient& s) {
        // An empty id takes the first source in JACK's order.
        return request.deviceId.empty() || s.name == request.deviceId;
    });
    if (source == sources.end()) {
        failure = sources.empty() ? InputFailure::NotFound : InputFailure::Other;
        error = sources.empty() ? "JACK: no client plays into an input" : "JACK: the input \"" + request.deviceId + "\" is not there";
        // No stream owns the client yet, so this path has to close it.
        jack_client_close(client);
        return nullptr;
    }
    // planes_ has room for two channels: a source with six ports is recorded from its first two,
    // one with a single port in mono.
    const auto channels = static_cast<unsigned>(std::min<std::size_t>(source->ports.size(), 2));
    std::unique_ptr<JackInputStream> stream(new JackInputStream(client, channels, source->name, request));
    // On failure the stream's destructor closes the client, whatever step listenTo had reached.
    if (!stream->listenTo(source->ports, error)) {
        failure = InputFailure::NotReadable;
        return nullptr;
    }
    return stream;
}

bool JackInputStream::listenTo(const std::vector<std::string>& sourcePorts, std::string& error) {
    for (unsigned c = 0; c < channels(); ++c) {
        const std::string name = "in_" + std::to_string(c + 1);
        jack_port_t* port = jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        if (!port) {
            error = "JACK: cannot register the input port " + name;
            return false;
        }
        ports_.push_back(port);
    }
    // Callbacks are set before activation, and ports_ is already complete, because onProcess may
    // run on JACK's thread as soon as the client is active.
    jack_set_process_callback(client_, &JackInputStream::onProcess, this);
    jack_on_shutdown(client_, &JackInputStream::onShutdown, this);
    if (jack_activate(client_) != 0) {
        error = "JACK: the input client did not start";
        return false;
    }
    // JACK connects ports only for an active client, so this follows jack_activate.
    for (unsigned c = 0; c < channels(); ++c) {
        if (jack_connect(client_, sourcePorts[c].c_str(), jack_port_name(ports_[c])) != 0) {
            error = "JACK: cannot connect " + sourcePorts[c];
            return false;
        }
    }
    return true;
}

JackInputStream::~JackInputStream() { close(); }

void JackInputStream::close() {
    if (!client_) return;
    // Deactivating first ends the process callbacks that use this object. The null client then
    // makes a second close, such as the destructor's, do nothing.
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
}

bool JackInputStream::running() const {
    // close leaves the old port handles in ports_, so the client is tested before they are used.
    if (!client_ || serverGone_.load(std::memory_order_acquire)) return false;
    // Losing one of two connections already counts as stopped.
    return std::all_of(ports_.begin(), ports_.end(), [](jack_port_t* port) { return jack_port_connected(port) > 0; });
}

int JackInputStream::onProcess(unsigned frames, void* self) {
    auto* stream = static_cast<JackInputStream*>(self);
    // Port buffers may move between periods, so their addresses are fetched anew each time.
    for (std::size_t c = 0; c < stream->ports_.size(); ++c)
        stream->planes_[c] = static_cast<const float*>(jack_port_get_buffer(stream->ports_[c], frames));
    stream->deliver(stream->planes_, frames);
    return 0;
}

void JackInputStream::onShutdown(void* self) {
    static_cast<JackInputStream*>(self)->serverGone_.store(true, std::memory_order_release);
}

}  // namespace norv::engine
