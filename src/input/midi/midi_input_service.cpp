/*
 * Keeps the open connections in step with the ports the MIDI systems list, by polling on a worker
 * thread. Each pass collects the ports, reduces them to one per device, closes the vanished ones,
 * opens those without a live connection, and reports changes to the queue. The systems, the port
 * map and the flags are touched by the worker alone, so only stopping_ needs the mutex.
 */
#include "input/midi/midi_input_service.h"

#include "input/midi/midi_device_ports.h"
#include "io/log.h"

#include <algorithm>
#include <set>

namespace norv {

// worker_ is the last member declared, so everything the thread uses exists before it starts.
MidiInputService::MidiInputService(MidiBackendConnector connect, MidiEventQueue& events)
    : events_(events), worker_([this, connect = std::move(connect)] { run(connect); }) {}

MidiInputService::~MidiInputService() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    worker_.join();
}

void MidiInputService::run(MidiBackendConnector connect) {
    systems_ = connect();
    refreshPorts();
    while (waitForNextPoll()) refreshPorts();
    // Connections must also go before the systems that made them, since they may refer to them.
    ports_.clear();  // closed on this thread, where they were opened
    systems_.clear();
}

bool MidiInputService::waitForNextPoll() {
    std::unique_lock lock(stopMutex_);
    // A stop request ends the wait early and gives false; a timeout gives true, for another poll.
    return !stopSignal_.wait_for(lock, kPollInterval, [this] { return stopping_; });
}

// Access counts as granted once a system is reached; until then every poll
// tries again (a JACK server may start later).
void MidiInputService::refreshPorts() {
    bool announce = false;
    if (!granted_) {
        // Also true for an empty list, so having no systems at all is reported as unavailable.
        if (std::none_of(systems_.begin(), systems_.end(), [](auto& system) { return system->reachable(); })) {
            if (!refusalTold_) {
                logError("MIDI access error:", "no ALSA sequencer and no JACK server");
                events_.push(MidiUnavailable{});
                refusalTold_ = true;
            }
            return;
        }
        granted_ = announce = true;
    }
    std::vector<ListedPort> listed;
    for (std::size_t s = 0; s < systems_.size(); ++s)
        for (auto& port : systems_[s]->listDevicePorts()) listed.push_back({s, std::move(port)});
    const std::vector<ListedPort> current = onePortPerDevice(std::move(listed));

    std::set<PortKey> present;
    for (const auto& [system, port] : current) present.insert({system, port.id});
    std::erase_if(ports_, [&](const auto& entry) { return !present.contains(entry.first); });

    std::vector<std::string> names;
    for (const auto& [system, port] : current) {
        // Leaves an existing entry and its connection untouched; added is true only for a new
        // port.
        auto [it, added] = ports_.try_emplace({system, port.id}, OpenPort{port.name, nullptr});
        // The dead connection is destroyed before its replacement is opened.
        if (it->second.connection && !it->second.connection->alive()) it->second.connection.reset();
        if (!it->second.connection) {
            try {
                it->second.connection = systems_[system]->open(port, events_);
            } catch (const std::exception& e) {
                if (added) logError("MIDI error:", e.what());  // retried at every poll, logged once
            }
        }
        // A port that failed to open is named too.
        names.push_back(port.name);
    }

    // The first grant is announced even with no devices, when both lists are empty.
    if (announce || names != announcedNames_) {
        announcedNames_ = names;
        events_.push(MidiDevicesChanged{std::move(names)});
    }
}

}  // namespace norv
