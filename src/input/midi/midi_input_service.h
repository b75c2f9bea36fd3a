#pragma once
// Listens to every device port of the reachable MIDI systems. A worker thread
// connects to the systems, then polls their port lists, opens ports that
// appear (or whose connection died with a client that was replaced) and closes
// ports that vanish; a device that several systems list is opened once,
// through the first of them. Every MIDI call happens there, so the
// user-interface thread never waits on a MIDI system. What happens is pushed
// to the event queue: MidiUnavailable while no system has been reached (it is
// tried again at every poll), else MidiDevicesChanged once one is reached and
// after each change of the device set, and every message of every open port.
#include "input/midi/midi_backend.h"
#include "input/midi/midi_event_queue.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

namespace norv {

class MidiInputService {
public:
    static constexpr std::chrono::milliseconds kPollInterval{250};

    MidiInputService(MidiBackendConnector connect, MidiEventQueue& events);
    // Closes every port; no message is pushed once this returns.
    ~MidiInputService();

    MidiInputService(const MidiInputService&) = delete;
    MidiInputService& operator=(const MidiInputService&) = delete;

private:
    struct OpenPort {
        std::string name;
        std::unique_ptr<MidiInputConnection> connection;  // null while it fails to open
    };
    using PortKey = std::pair<std::size_t, std::string>;  // system index, port id

    void run(MidiBackendConnector connect);
    void refreshPorts();
    bool waitForNextPoll();

    MidiEventQueue& events_;
    std::vector<std::unique_ptr<MidiBackend>> systems_;
    std::map<PortKey, OpenPort> ports_;
    std::vector<std::string> announcedNames_;
    bool granted_ = false;
    bool refusalTold_ = false;

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace norv
