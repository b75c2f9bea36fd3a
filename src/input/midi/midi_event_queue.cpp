/*
 * Passes MIDI events between threads over three routes: a mutex-guarded list for status changes, a
 * ring for messages, and one atomic slot per note for words the ring cannot take. Producers store
 * first and raise the wake signal afterwards; takeAll() empties the routes in that same order.
 */
#include "input/midi/midi_event_queue.h"

#include "input/midi/midi_message.h"
#include "io/log.h"

#include <cstdint>

namespace norv {

void MidiEventQueue::push(MidiEvent event) {
    {
        std::lock_guard lock(statusMutex_);
        status_.push_back(std::move(event));
    }
    wake_.raise();
}

void MidiEventQueue::deliver(std::span<const unsigned char> message, MidiTiming timing) noexcept {
    if (message.empty()) return;
    const std::optional<MidiNote> note = channelOneNote(message);
    if (!note) {
        // Messages other than channel-1 notes have no slot, so a full ring loses them.
        if (messages_.tryPush(message, timing)) wake_.raise();
        else dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    std::atomic<std::uint16_t>& slot = overflowed_[static_cast<std::size_t>(note->note)];
    // The added 1 keeps 0 free to mean an empty slot: a note-off is 1, velocity 100 is 101.
    const auto word = static_cast<std::uint16_t>(1 + note->velocity);
    const bool noteOn = note->velocity > 0;
    const bool room = !noteOn || messages_.size() + kNoteOffRoom < MidiMessageRing::kCapacity;
    // While the slot is taken, newer words must go there too, or the ring would deliver them
    // before the older one.
    if (slot.load(std::memory_order_acquire) != 0 || !room || !messages_.tryPush(message, timing)) {
        // A non-zero old value is a word that was overwritten, and counts as lost.
        if (slot.exchange(word, std::memory_order_acq_rel) != 0) dropped_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.raise();
}

std::vector<MidiEvent> MidiEventQueue::takeAll() {
    // Cleared before taking: an event that comes in meanwhile wakes the
    // consumer again instead of being left behind.
    wake_.clear();

    std::vector<MidiEvent> taken;
    {
        std::lock_guard lock(statusMutex_);
        taken.swap(status_);
    }
    ShortMidiMessage message;
    while (messages_.tryPop(message)) {
        const auto bytes = message.view();
        taken.push_back(MidiMessageArrived{{bytes.begin(), bytes.end()}, message.timing});
    }
    takeOverflowedNotes(taken);
    if (const unsigned long lost = dropped_.exchange(0)) {
        logError("MIDI error:", std::to_string(lost) + " message(s) dropped: the input queue was full");
    }
    return taken;
}

// After the ring's messages, which are all older than a slot's word.
void MidiEventQueue::takeOverflowedNotes(std::vector<MidiEvent>& taken) {
    for (std::size_t note = 0; note < overflowed_.size(); ++note) {
        const std::uint16_t word = overflowed_[note].exchange(0, std::memory_order_acq_rel);
        if (word == 0) continue;
        const auto velocity = static_cast<unsigned char>(word - 1);
        // Rebuilds a message from the word: 101 becomes a note-on with velocity 100, and 1 a
        // note-off. Its timing was not kept.
        const unsigned char status = velocity > 0 ? 0x90 : 0x80;
        taken.push_back(MidiMessageArrived{{status, static_cast<unsigned char>(note), velocity}, {}});
    }
}

}  // namespace norv
