/*
 * Sends clock messages through a virtual ALSA port from a thread of its own. The placing thread
 * converts a message's time, queues it and wakes the sender, which sends what is due and sleeps
 * until the front message's time or the next wake. The queue and the stop flag are shared by both
 * threads and touched only under the mutex.
 */
#include "sequencer/clock/rtmidi_clock_port.h"

#include <rtmidi/RtMidi.h>

#include <chrono>
#include <stdexcept>

#include "io/log.h"
#include "sequencer/clock/jack_clock_port.h"

namespace norv {

namespace {

using Clock = std::chrono::steady_clock;

double steadySeconds() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

Clock::time_point steadyPoint(double seconds) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
}

}  // namespace

RtMidiClockPort::RtMidiClockPort(std::function<double()> audioNow) : audioNow_(std::move(audioNow)) {
    try {
        out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, "Norv");
        out_->openVirtualPort(kClockOutPortName);
    } catch (const RtMidiError& e) {
        throw std::runtime_error(e.getMessage());
    }
    // Started last: if opening the port throws, there is no thread yet that would have to be
    // joined.
    sender_ = std::thread([this] { run(); });
}

RtMidiClockPort::~RtMidiClockPort() {
    {
        // Set under the mutex, so that the sender cannot miss it between testing the flag and
        // starting to wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    sender_.join();
}

void RtMidiClockPort::place(const ClockMessage& message) {
    ClockMessage onSteadyClock = message;
    // Keeps the distance from now: a message for audio time 10.5, placed at audio time 10.0 when
    // the steady clock reads 500.0, is due at 500.5. A time already past stays past and is due at
    // once.
    onSteadyClock.when = steadySeconds() + (message.when - audioNow_());
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        added = due_.add(onSteadyClock);
    }
    // Wakes the sender even from a timed wait, as the new message may be due before the one it
    // sleeps for.
    changed_.notify_all();
    if (!added) logError("MIDI clock:", "a message was dropped: the output queue was full");
}

void RtMidiClockPort::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (due_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const double now = steadySeconds();
        // Sending happens with the mutex held, so place waits meanwhile. A failed send is logged
        // and the thread carries on.
        due_.takeDue([&](const ClockMessage& m) { return m.when <= now; },
                     [&](const ClockMessage& m) {
                         try {
                             out_->sendMessage(m.bytes.data(), m.size);
                         } catch (const RtMidiError& e) {
                             logError("MIDI clock:", e.getMessage());
                         }
                     });
        if (!due_.empty()) changed_.wait_until(lock, steadyPoint(due_.front().when));
    }
}

}  // namespace norv
