#pragma once
// The clock messages placed and not yet sent, in the order of their times
// (messages of one time in the order they came), in storage reserved up
// front: adding and taking never allocate, so a real-time thread can keep it.
// A Stop withdraws the messages before it that are due at or after its time.
#include <array>
#include <cstddef>

#include "sequencer/clock/clock_message.h"

namespace norv {

class ClockDueList {
public:
    static constexpr std::size_t kCapacity = 512;

    bool full() const { return size_ == kCapacity; }
    bool empty() const { return size_ == 0; }
    // The earliest; only when not empty.
    const ClockMessage& front() const { return messages_[0]; }

    // False (nothing added) when full.
    bool add(const ClockMessage& message) {
        if (message.status() == kMidiStop) withdrawFrom(message.when);
        if (full()) return false;
        std::size_t at = size_;
        while (at > 0 && messages_[at - 1].when > message.when) {
            messages_[at] = messages_[at - 1];
            --at;
        }
        messages_[at] = message;
        ++size_;
        return true;
    }

    // Hands `send` every message from the first while `due` says so, and
    // forgets them.
    template <typename Due, typename Send>
    void takeDue(Due due, Send send) {
        std::size_t taken = 0;
        while (taken < size_ && due(messages_[taken])) send(messages_[taken++]);
        for (std::size_t i = taken; i < size_; ++i) messages_[i - taken] = messages_[i];
        size_ -= taken;
    }

private:
    void withdrawFrom(double when) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size_; ++i)
            if (messages_[i].when < when) messages_[kept++] = messages_[i];
        size_ = kept;
    }

    std::array<ClockMessage, kCapacity> messages_{};
    std::size_t size_ = 0;
};

}  // namespace norv
