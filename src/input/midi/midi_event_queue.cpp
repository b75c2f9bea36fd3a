#include "input/midi/midi_event_queue.h"

#include "io/log.h"

namespace norv {

void MidiEventQueue::push(MidiEvent event) {
    {
        std::lock_guard lock(statusMutex_);
        status_.push_back(std::move(event));
    }
    wake_.raise();
}

void MidiEventQueue::deliver(std::span<const unsigned char> message) noexcept {
    if (message.empty()) return;
    if (!messages_.tryPush(message)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    wake_.raise();
}

std::vector<MidiEvent> MidiEventQueue::takeAll() {
    wake_.clear();

    std::vector<MidiEvent> taken;
    {
        std::lock_guard lock(statusMutex_);
        taken.swap(status_);
    }
    ShortMidiMessage message;
    while (messages_.tryPop(message)) {
        const auto bytes = message.view();
        taken.push_back(MidiMessageArrived{{bytes.begin(), bytes.end()}});
    }
    if (const unsigned long lost = dropped_.exchange(0)) {
        logError("MIDI error:", std::to_string(lost) + " message(s) dropped: the input queue was full");
    }
    return taken;
}

}  // namespace norv
