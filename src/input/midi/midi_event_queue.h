#pragma once
// Carries what the MIDI systems report, from their threads to the
// user-interface thread, in order. Messages come through a lock-free ring, so
// a real-time thread can hand them over; the consumer is woken through a file
// descriptor (the engine's wake signal), which costs the producer one write()
// and no allocation.
//
// A flood never leaves a note stuck: note-ons stop entering the ring while
// only the room kept for note-offs is left, and a channel-1 note that finds no
// room has its latest word (on or off) kept in a slot of its own, which also
// takes that note's later words until the consumer has taken it. So the last
// word on each note always arrives, after the earlier ones; only the words in
// between are lost, and other messages that find the ring full.
#include "audio/engine/render/wake_signal.h"
#include "input/midi/midi_backend.h"
#include "input/midi/midi_message_ring.h"

#include <array>
#include <atomic>
#include <cstdint>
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
    MidiTiming timing;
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
    void deliver(std::span<const unsigned char> message, MidiTiming timing = {}) noexcept override;

    // Room in the ring that only note-offs (and other messages) may take.
    static constexpr std::size_t kNoteOffRoom = 256;

    // The consumer's thread: every waiting event, the access and device
    // changes first, then the messages in the order they came.
    std::vector<MidiEvent> takeAll();

private:
    void takeOverflowedNotes(std::vector<MidiEvent>& taken);

    engine::WakeSignal wake_;
    std::mutex statusMutex_;
    std::vector<MidiEvent> status_;
    MidiMessageRing messages_;
    // Per channel-1 note: 0, or the note's latest word that found no room (1 + velocity).
    std::array<std::atomic<std::uint16_t>, 128> overflowed_{};
    std::atomic<unsigned long> dropped_{0};
};

}  // namespace norv
