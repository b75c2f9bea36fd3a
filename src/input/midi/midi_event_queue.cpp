#include "input/midi/midi_event_queue.h"

#include "io/log.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace norv {

MidiEventQueue::MidiEventQueue() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

MidiEventQueue::~MidiEventQueue() { close(wakeFd_); }

void MidiEventQueue::push(MidiEvent event) {
    {
        std::lock_guard lock(statusMutex_);
        status_.push_back(std::move(event));
    }
    wake();
}

void MidiEventQueue::deliver(std::span<const unsigned char> message) noexcept {
    if (message.empty()) return;
    if (!messages_.tryPush(message)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    wake();
}

// Only the first event after takeAll() writes to the descriptor.
void MidiEventQueue::wake() noexcept {
    if (wakePending_.exchange(true)) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
}

std::vector<MidiEvent> MidiEventQueue::takeAll() {
    // Clear the descriptor before re-arming the flag: an event that comes in
    // between then wakes the consumer again instead of being left behind.
    std::uint64_t count;
    [[maybe_unused]] const ssize_t cleared = read(wakeFd_, &count, sizeof count);
    wakePending_.store(false);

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
