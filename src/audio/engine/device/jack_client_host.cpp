/*
 * Keeps what has to outlast a single JACK client: the given name, the attached readers and the
 * last known wiring. A new device asks nameToOpen() and, once active, gets the readers and
 * connections through adopt(); remember() refreshes the wiring while it runs, and release() takes
 * it out of use before it closes. One mutex guards all this and is not recursive, so the function
 * given to withClient() must not call the host again.
 */
#include "audio/engine/device/jack_client_host.h"

#include <jack/jack.h>

#include <algorithm>

#include "audio/engine/device/jack_device.h"

namespace norv::engine {

namespace {

// The first client of a run plays to the hardware.
void connectToPlayback(jack_client_t* client, const std::string& name) {
    // Hardware outputs are input ports to JACK. out_1 goes to the first and out_2 to the second;
    // with a single port only out_1 is connected, and a null list connects nothing.
    const char** playback = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    for (std::size_t c = 0; playback && playback[c] && c < 2; ++c)
        jack_connect(client, (name + ":out_" + std::to_string(c + 1)).c_str(), playback[c]);
    if (playback) jack_free(playback);
}

}  // namespace

std::string JackClientHost::clientName() const {
    std::lock_guard lock(mutex_);
    return givenName_.empty() ? wantedName_ : givenName_;
}

void JackClientHost::attach(JackPeriodReader& reader, std::vector<JackPortSpec> ports) {
    std::lock_guard lock(mutex_);
    // Comes before the list takes the ports over, as the move leaves `ports` empty.
    if (current_) current_->addReader(reader, ports);
    attached_.push_back({&reader, std::move(ports)});
}

void JackClientHost::detach(JackPeriodReader& reader) {
    std::lock_guard lock(mutex_);
    // Waits for a running readPeriod() with the mutex held, so a reader that called the host from
    // there could block both threads.
    if (current_) current_->removeReader(reader);
    std::erase_if(attached_, [&](const Attached& a) { return a.reader == &reader; });
}

bool JackClientHost::withClient(const std::function<void(jack_client_t*, std::uint64_t)>& use) {
    std::lock_guard lock(mutex_);
    if (!current_ || !current_->streamAlive()) return false;
    use(client_, generation_);
    return true;
}

std::uint64_t JackClientHost::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void JackClientHost::adopt(JackDevice& device, jack_client_t* client, const std::string& name) {
    std::lock_guard lock(mutex_);
    current_ = &device;
    client_ = client;
    givenName_ = name;
    ++generation_;
    for (const Attached& a : attached_) device.addReader(*a.reader, a.ports);
    // Known but empty wiring is not the same as unknown: after the user has disconnected
    // everything, the next client stays unconnected too.
    if (!connectionsKnown_) {
        connectToPlayback(client, name);
        return;
    }
    // The pairs hold full port names, those of readers included, so the readers' ports must exist
    // by now and the client must bear its old name.
    for (const auto& [source, destination] : connections_) jack_connect(client, source.c_str(), destination.c_str());
}

void JackClientHost::release(JackDevice& device) {
    std::lock_guard lock(mutex_);
    // A device that never started, or that another has replaced, must not clear the entry of the
    // one in use.
    if (current_ != &device) return;
    current_ = nullptr;
    client_ = nullptr;
}

JackClientHost::NameToOpen JackClientHost::nameToOpen() const {
    std::lock_guard lock(mutex_);
    return givenName_.empty() ? NameToOpen{wantedName_, false} : NameToOpen{givenName_, true};
}

void JackClientHost::remember(const JackDevice& device) {
    std::lock_guard lock(mutex_);
    if (current_ != &device) return;
    connections_ = device.connections();
    connectionsKnown_ = true;
}

}  // namespace norv::engine
