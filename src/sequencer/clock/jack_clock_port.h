#pragma once
// The clock's JACK MIDI output port "Norv clock out" on the program's own
// JACK client. Messages go from the placing thread to the client's process
// callback through a lock-free ring; the callback keeps those not yet due in
// a list of its own, reserved up front, and writes each in the period its
// time falls in, at its frame (a message already late at the period's first).
#include <memory>

#include "audio/engine/device/jack_client_host.h"
#include "sequencer/clock/clock_message.h"

namespace norv {

inline constexpr const char* kClockOutPortName = "Norv clock out";

class JackClockPort final : public ClockPort {
public:
    explicit JackClockPort(std::shared_ptr<engine::JackClientHost> host);
    ~JackClockPort() override;

    // From one thread; a message that finds the ring full is dropped (and logged).
    void place(const ClockMessage& message) override;

private:
    struct Reader;
    std::shared_ptr<engine::JackClientHost> host_;
    std::unique_ptr<Reader> reader_;
};

}  // namespace norv
