/*
 * Translates the events of a run into timed MIDI clock messages for the port, ignoring steps and
 * ends that come outside a run.
 */
#include "sequencer/clock/clock_out.h"

namespace norv {

namespace {
constexpr int kClocksPerStep = 6;  // a step is a sixteenth: 24 clocks a beat
}

void ClockOut::runBegins(double time, std::optional<int> songPosition) {
    // The Stop also withdraws the old run's clocks due from this time on, before the new run's
    // messages are placed.
    if (running_) runEnds(time);
    running_ = true;
    if (!songPosition) {
        port_.place(ClockMessage::single(time, kMidiStart));
        return;
    }
    port_.place(ClockMessage::songPosition(time, *songPosition));
    port_.place(ClockMessage::single(time, kMidiContinue));
}

void ClockOut::stepPlaced(double time, double stepLength) {
    if (!running_) return;
    // A step of 0.12 s puts its clocks 0.02 s apart, the last at 0.1 s.
    for (int k = 0; k < kClocksPerStep; ++k)
        port_.place(ClockMessage::single(time + k * stepLength / kClocksPerStep, kMidiClock));
}

void ClockOut::runEnds(double time) {
    if (!running_) return;
    running_ = false;
    port_.place(ClockMessage::single(time, kMidiStop));
}

}  // namespace norv
