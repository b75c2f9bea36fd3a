#pragma once
// Carries what the MIDI systems report, from their threads to the
// user-interface thread, in order and without loss.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace norv {

// No MIDI system can be reached.
struct MidiUnavailable {};
// The device ports that are open now (also sent once when access is granted).
struct MidiDevicesChanged {
    std::vector<std::string> names;
};
// One message from an open port.
struct MidiMessageArrived {
    std::vector<unsigned char> bytes;
};

using MidiEvent = std::variant<MidiUnavailable, MidiDevicesChanged, MidiMessageArrived>;

class MidiEventQueue {
public:
    // wake is called, from whichever thread pushes, when the queue turns from
    // empty to non-empty; it must arrange a later takeAll() on the consumer's thread.
    explicit MidiEventQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    void push(MidiEvent event);
    std::deque<MidiEvent> takeAll();

private:
    std::function<void()> wake_;
    std::mutex mutex_;
    std::deque<MidiEvent> events_;
};

}  // namespace norv
