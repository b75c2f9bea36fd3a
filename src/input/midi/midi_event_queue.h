#pragma once
// Carries what the MIDI systems report, from their threads to the
// user-interface thread, in order and without loss. Messages come through a
// lock-free ring, so a real-time thread can hand them over; the consumer is
// woken through a file descriptor, which costs the producer one write() and
// no allocation.
#include "audio/engine/render/wake_signal.h"
#include "input/midi/midi_backend.h"
#include "input/midi/midi_message_ring.h"

#include <atomic>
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

class MidiEventQueue final : public MidiMessageSink {
public:
    // Throws std::system_error when the wake descriptor cannot be made.
    MidiEventQueue() = default;
    MidiEventQueue(const MidiEventQueue&) = delete;
    MidiEventQueue& operator=(const MidiEventQueue&) = delete;

    // Becomes readable when events wait; takeAll() clears it. The consumer
    // watches it (a QSocketNotifier on the user-interface thread).
    int wakeDescriptor() const { return wake_.descriptor(); }

    // A change of access or devices, from the service's worker thread.
    void push(MidiEvent event);
    // A message from an open port, from any thread: no lock, no allocation.
    // A message that finds the ring full is dropped and counted.
    void deliver(std::span<const unsigned char> message) noexcept override;

    // The consumer's thread: every waiting event, the access and device
    // changes first, then the messages in the order they came.
    std::vector<MidiEvent> takeAll();

private:
    engine::WakeSignal wake_;
    std::mutex statusMutex_;
    std::vector<MidiEvent> status_;
    MidiMessageRing messages_;
    std::atomic<unsigned long> dropped_{0};
};

}  // namespace norv
