#pragma once
// A MIDI system under the test's control: ports are plugged and unplugged,
// and messages sent from the test's own threads, as a real system's threads would.
#include "input/midi/midi_backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

namespace norv::test {

class FakeMidiPorts {
public:
    // device: the underlying port, shared with the same device under another system.
    void plug(const std::string& id, const std::string& name, const std::string& device = "") {
        std::lock_guard lock(mutex_);
        ports_.push_back({id, name, device});
    }
    void unplug(const std::string& id) {
        std::lock_guard lock(mutex_);
        std::erase_if(ports_, [&](const MidiPortInfo& p) { return p.id == id; });
    }
    void refuseToOpen(const std::string& id, bool refuse) {
        std::lock_guard lock(mutex_);
        if (refuse) refused_.insert(id); else refused_.erase(id);
    }
    // Delivers a message on an open port; false when the port is not open.
    bool send(const std::string& id, std::vector<unsigned char> bytes) {
        std::lock_guard lock(mutex_);
        auto it = open_.find(id);
        if (it == open_.end()) return false;
        it->second->deliver(bytes);
        return true;
    }
    bool isOpen(const std::string& id) {
        std::lock_guard lock(mutex_);
        return open_.contains(id);
    }
    int openCount() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(open_.size());
    }
    int openAttempts(const std::string& id) {
        std::lock_guard lock(mutex_);
        return attempts_[id];
    }

private:
    friend class FakeMidiBackend;
    std::mutex mutex_;
    std::vector<MidiPortInfo> ports_;
    std::set<std::string> refused_;
    std::map<std::string, MidiMessageSink*> open_;
    std::map<std::string, int> attempts_;
};

class FakeMidiBackend : public MidiBackend {
public:
    explicit FakeMidiBackend(std::shared_ptr<FakeMidiPorts> ports) : ports_(std::move(ports)) {}

    std::vector<MidiPortInfo> listDevicePorts() override {
        std::lock_guard lock(ports_->mutex_);
        return ports_->ports_;
    }

    std::unique_ptr<MidiInputConnection> open(const MidiPortInfo& port, MidiMessageSink& sink) override {
        std::lock_guard lock(ports_->mutex_);
        ++ports_->attempts_[port.id];
        if (ports_->refused_.contains(port.id)) throw std::runtime_error("refused");
        if (ports_->open_.contains(port.id)) throw std::logic_error("port opened twice: " + port.id);
        ports_->open_[port.id] = &sink;
        return std::make_unique<Connection>(ports_, port.id);
    }

private:
    struct Connection : MidiInputConnection {
        Connection(std::shared_ptr<FakeMidiPorts> p, std::string i) : ports(std::move(p)), id(std::move(i)) {}
        ~Connection() override {
            std::lock_guard lock(ports->mutex_);
            ports->open_.erase(id);
        }
        std::shared_ptr<FakeMidiPorts> ports;
        std::string id;
    };
    std::shared_ptr<FakeMidiPorts> ports_;
};

// Connects to the given fake systems, in order.
inline MidiBackendConnector connectFakeSystems(std::vector<std::shared_ptr<FakeMidiPorts>> systems) {
    return [systems] {
        std::vector<std::unique_ptr<MidiBackend>> backends;
        for (const auto& s : systems) backends.push_back(std::make_unique<FakeMidiBackend>(s));
        return backends;
    };
}

}  // namespace norv::test
