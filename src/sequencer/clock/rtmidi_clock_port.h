#pragma once
// The clock's output through the system's MIDI (the ALSA sequencer, by
// RtMidi): a port "Norv clock out" that other programs and devices connect
// to. A sender thread of its own sends each message when its time comes,
// its audio time turned into the system clock's as it is placed.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "sequencer/clock/clock_due_list.h"
#include "sequencer/clock/clock_message.h"

class RtMidiOut;

namespace norv {

class RtMidiClockPort final : public ClockPort {
public:
    // `audioNow` tells the output's clock, on the placing thread. Throws
    // std::runtime_error when the system has no MIDI output.
    explicit RtMidiClockPort(std::function<double()> audioNow);
    ~RtMidiClockPort() override;

    void place(const ClockMessage& message) override;

private:
    void run();

    std::function<double()> audioNow_;
    std::unique_ptr<RtMidiOut> out_;
    std::mutex mutex_;
    std::condition_variable changed_;
    ClockDueList due_;  // times on the system's steady clock
    bool stopping_ = false;
    std::thread sender_;
};

}  // namespace norv
