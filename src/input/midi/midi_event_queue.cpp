#include "input/midi/midi_event_queue.h"

namespace norv {

void MidiEventQueue::push(MidiEvent event) {
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = events_.empty();
        events_.push_back(std::move(event));
    }
    if (wasEmpty) wake_();
}

std::deque<MidiEvent> MidiEventQueue::takeAll() {
    std::deque<MidiEvent> taken;
    std::lock_guard lock(mutex_);
    taken.swap(events_);
    return taken;
}

}  // namespace norv
