#pragma once
// A clock port that keeps what it is given, for the tests of the clock's time line.
#include <vector>

#include "sequencer/clock/clock_message.h"

namespace norv::test {

struct RecordingClockPort final : ClockPort {
    void place(const ClockMessage& message) override { messages.push_back(message); }

    std::vector<double> times(unsigned char status) const {
        std::vector<double> found;
        for (const ClockMessage& m : messages)
            if (m.status() == status) found.push_back(m.when);
        return found;
    }

    std::vector<ClockMessage> messages;
};

}  // namespace norv::test
