#pragma once
// Where the program's clock goes: the JACK MIDI port "Norv clock out" while
// the output's JACK client is there, else the system's MIDI output port of
// that name (opened when first needed).
#include <functional>
#include <memory>

#include "audio/engine/device/jack_client_host.h"
#include "sequencer/clock/clock_message.h"

namespace norv {

class JackClockPort;
class RtMidiClockPort;

class SystemClockPort final : public ClockPort {
public:
    // `jack` may be null (no JACK); `audioNow` tells the output's clock.
    SystemClockPort(std::shared_ptr<engine::JackClientHost> jack, std::function<double()> audioNow);
    ~SystemClockPort() override;

    void place(const ClockMessage& message) override;

private:
    std::shared_ptr<engine::JackClientHost> jackHost_;
    std::unique_ptr<JackClockPort> jack_;
    std::function<double()> audioNow_;
    std::unique_ptr<RtMidiClockPort> system_;
    bool systemFailed_ = false;
};

}  // namespace norv
