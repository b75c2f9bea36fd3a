/*
 * Plays through one JACK client and serves the host's readers in the same process callback. open()
 * creates the client and its output ports, startStream() activates it and has the host adopt it,
 * and from then on onProcess() runs every period, readers first and rendering after. Readers come
 * and go while periods run: the host changes the slots under its mutex, and an atomic pointer in
 * each slot tells the process thread whether to use it. The shutdown and connection callbacks only
 * set flags.
 */
#include "audio/engine/device/jack_device.h"

#include <jack/jack.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace norv::engine {

namespace {

// Copies the names and frees JACK's array. JACK gives null when there are no ports, which becomes
// an empty list.
std::vector<std::string> portList(const char** names) {
    std::vector<std::string> list;
    for (std::size_t i = 0; names && names[i]; ++i) list.emplace_back(names[i]);
    if (names) jack_free(names);
    return list;
}

}  // namespace

std::unique_ptr<JackDevice> JackDevice::open(std::shared_ptr<JackClientHost> host, std::string& error) {
    // The first client takes the name the server gives (a second program of
    // the same name gets "-01"); every later one takes that name exactly.
    const auto [name, reopening] = host->nameToOpen();
    // The first flag makes the open fail rather than launch a server. The second makes it fail
    // rather than accept a changed name, under which the remembered connections would no longer
    // match.
    const auto options = static_cast<jack_options_t>(JackNoStartServer | (reopening ? JackUseExactName : 0));
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), options, &status);
    if (!client) {
        error = (status & JackNameNotUnique) ? "JACK: the name \"" + name + "\" is still taken"
                                             : "JACK: no server answered";
        return nullptr;
    }
    // The device owns the client from here on, so the early return below closes it through the
    // destructor.
    std::unique_ptr<JackDevice> device(new JackDevice(std::move(host), client));
    for (unsigned c = 0; c < kChannels; ++c) {
        const std::string port = "out_" + std::to_string(c + 1);
        device->outputs_[c] = jack_port_register(client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        if (!device->outputs_[c]) {
            error = "JACK: cannot register the output port " + port;
            return nullptr;
        }
    }
    return device;
}

JackDevice::JackDevice(std::shared_ptr<JackClientHost> host, jack_client_t* client)
    : host_(std::move(host)), client_(client), sampleRate_(jack_get_sample_rate(client)),
      bufferFrames_(jack_get_buffer_size(client)) {
    description_ = std::string("JACK \"") + jack_get_client_name(client) + "\", " +
                   std::to_string(static_cast<long>(sampleRate_)) + " Hz, " + std::to_string(bufferFrames_) +
                   "-frame buffer, " + std::to_string(kChannels) + " channel(s)";
    // JACK wants its callbacks set before the client is activated, which startStream() does later.
    jack_set_process_callback(client_, &JackDevice::onProcess, this);
    jack_on_info_shutdown(client_, &JackDevice::onShutdown, this);
    jack_set_port_connect_callback(client_, &JackDevice::onConnect, this);
}

JackDevice::~JackDevice() {
    // Has to precede the close: release() waits for the host's mutex, so a withClient() call still
    // using the handle ends first and later ones find no client.
    host_->release(*this);
    // Closing also deactivates; a client whose server has gone closes at once.
    jack_client_close(client_);
}

void JackDevice::startStream() {
    if (jack_activate(client_) != 0) throw std::runtime_error("the JACK client did not start");
    // Follows the activation because JACK refuses to connect the ports of an inactive client.
    host_->adopt(*this, client_, jack_get_client_name(client_));
}

bool JackDevice::addReader(JackPeriodReader& reader, const std::vector<JackPortSpec>& ports) {
    if (ports.size() > kMaxReaderPorts) return false;
    for (ReaderSlot& slot : readers_) {
        // Relaxed is enough here, as the host calls addReader() and removeReader() under its
        // mutex.
        if (slot.reader.load(std::memory_order_relaxed)) continue;
        slot.count = 0;
        for (const JackPortSpec& spec : ports) {
            const unsigned long flags = spec.input ? JackPortIsInput : JackPortIsOutput;
            jack_port_t* port = jack_port_register(client_, spec.name.c_str(),
                                                   spec.midi ? JACK_DEFAULT_MIDI_TYPE : JACK_DEFAULT_AUDIO_TYPE, flags, 0);
            if (!port) break;
            slot.ports[slot.count++] = port;
        }
        // All ports or none: if the second of three is refused, count is 1, the first is
        // unregistered again and the slot stays free.
        if (slot.count != ports.size()) {
            for (std::size_t i = 0; i < slot.count; ++i) jack_port_unregister(client_, slot.ports[i]);
            return false;
        }
        // Stored last and with release, so that onProcess(), loading it with acquire, finds the
        // ports and their count filled in.
        slot.reader.store(&reader, std::memory_order_release);
        return true;
    }
    return false;
}

void JackDevice::removeReader(JackPeriodReader& reader) {
    for (ReaderSlot& slot : readers_) {
        if (slot.reader.load(std::memory_order_relaxed) != &reader) continue;
        // Cleared before the wait so that later periods skip this reader. Its ports stay
        // registered until then because the period in progress may still be using their buffers.
        slot.reader.store(nullptr);
        while (readingPeriod_.load() != 0 && streamAlive()) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (streamAlive())
            for (std::size_t i = 0; i < slot.count; ++i) jack_port_unregister(client_, slot.ports[i]);
        slot.count = 0;
    }
}

JackClientHost::Connections JackDevice::connections() const {
    JackClientHost::Connections pairs;
    const auto add = [&](jack_port_t* port) {
        const std::string name = jack_port_name(port);
        const bool output = jack_port_flags(port) & JackPortIsOutput;
        // The source comes first, as jack_connect() expects: an output linked to "amp:in" gives
        // its own name, then "amp:in"; an input fed by "keys:out" gives "keys:out", then its own
        // name.
        for (std::string& peer : portList(jack_port_get_all_connections(client_, port)))
            pairs.emplace_back(output ? name : peer, output ? peer : name);
    };
    for (jack_port_t* port : outputs_) add(port);
    for (const ReaderSlot& slot : readers_)
        if (slot.reader.load(std::memory_order_relaxed))
            for (std::size_t i = 0; i < slot.count; ++i) add(slot.ports[i]);
    return pairs;
}

// Taken while the server is there, so a server going down (which disconnects
// everything on its way) never counts as the user's wiring.
void JackDevice::rememberConnections() {
    // The flag is cleared before the ports are read, so a change made during the reading sets it
    // again for the next call.
    if (connectionsChanged_.exchange(false) && streamAlive()) host_->remember(*this);
}

int JackDevice::onProcess(unsigned frames, void* self) {
    auto* device = static_cast<JackDevice*>(self);
    device->readingPeriod_.fetch_add(1, std::memory_order_acq_rel);
    // Built before deliver() renders, so the frame in it is the one this same period starts at.
    const JackPeriod period{frames, device->sampleRate_, device->nextOutputFrame(), device->client_};
    for (ReaderSlot& slot : device->readers_) {
        JackPeriodReader* reader = slot.reader.load(std::memory_order_acquire);
        if (!reader) continue;
        // Asked for anew each period, since JACK may give a port another buffer from one period to
        // the next.
        for (std::size_t i = 0; i < slot.count; ++i) slot.buffers[i] = jack_port_get_buffer(slot.ports[i], frames);
        reader->readPeriod(period, std::span<void* const>(slot.buffers.data(), slot.count));
    }
    // The count covers the readers only; deliver() keeps its own for detach().
    device->readingPeriod_.fetch_sub(1, std::memory_order_acq_rel);
    for (unsigned c = 0; c < kChannels; ++c)
        device->planes_[c] = static_cast<float*>(jack_port_get_buffer(device->outputs_[c], frames));
    device->deliver(nullptr, 0, device->planes_.data(), kChannels, frames);
    return 0;
}

void JackDevice::onShutdown(jack_status_t, const char*, void* self) {
    // Nothing is closed here, because a client must not be closed from JACK's own callback; the
    // destructor does that.
    static_cast<JackDevice*>(self)->serverGone_.store(true, std::memory_order_release);
}

void JackDevice::onConnect(unsigned, unsigned, int, void* self) {
    // JACK also reports connections between other programs' ports, so the flag means only that the
    // wiring is worth reading again.
    static_cast<JackDevice*>(self)->connectionsChanged_.store(true, std::memory_order_release);
}

}  // namespace norv::engine
