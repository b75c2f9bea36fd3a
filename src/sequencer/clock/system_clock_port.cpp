/*
 * Chooses the way out anew for each message: the JACK port while its client is there, else an
 * RtMidi port opened at the first need and then kept. If that opening fails, it is not tried
 * again, and messages that cannot go by JACK are dropped silently.
 */
#include "sequencer/clock/system_clock_port.h"

#include <stdexcept>

#include "io/log.h"
#include "sequencer/clock/jack_clock_port.h"
#include "sequencer/clock/rtmidi_clock_port.h"

namespace norv {

SystemClockPort::SystemClockPort(std::shared_ptr<engine::JackClientHost> jack, std::function<double()> audioNow)
    : jackHost_(std::move(jack)), audioNow_(std::move(audioNow)) {
    if (jackHost_) jack_ = std::make_unique<JackClockPort>(jackHost_);
}

// Defined here because the unique_ptr members need both port types complete to destroy them.
SystemClockPort::~SystemClockPort() = default;

void SystemClockPort::place(const ClockMessage& message) {
    // The empty function does no work; only the result matters, which tells whether there was a
    // client to call it with.
    if (jack_ && jackHost_->withClient([](jack_client_t*, std::uint64_t) {})) {
        jack_->place(message);
        return;
    }
    if (!system_ && !systemFailed_) {
        try {
            system_ = std::make_unique<RtMidiClockPort>(audioNow_);
        } catch (const std::exception& e) {
            systemFailed_ = true;  // told once
            logError("MIDI clock:", std::string("no MIDI output: ") + e.what());
        }
    }
    if (system_) system_->place(message);
}

}  // namespace norv
