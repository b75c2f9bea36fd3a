/*
 * Turns incoming MIDI clock messages into runs of the step scheduler. Start and Continue only arm
 * the follower; the next clock begins the run, becomes clock 0 of the estimator and makes this
 * object the scheduler's source of step times. Later clocks just refine the estimate, from which
 * stepTime and stepLength answer.
 */
#include "sequencer/clock/clock_follower.h"

#include <algorithm>

#include "sequencer/clock/clock_message.h"

namespace norv {

namespace {
constexpr int kClocksPerStep = 6;
}

ClockFollower::ClockFollower(StepScheduler& scheduler, std::function<double()> ownStepLength)
    : scheduler_(scheduler), ownStepLength_(std::move(ownStepLength)) {}

void ClockFollower::receive(std::span<const unsigned char> message, double when) {
    if (message.empty()) return;
    switch (message[0]) {
        case kMidiClock:
            clock(when);
            break;
        case kMidiStart:
            songPosition_ = 0;
            startPosition_.reset();
            armed_ = true;
            break;
        case kMidiContinue:
            startPosition_ = songPosition_;
            armed_ = true;
            break;
        case kMidiStop:
            // Rounds up to whole steps: after 13 clocks, numbered 0 to 12, steps 0, 1 and 2 have
            // begun, and (13 + 5) / 6 = 3 is the next.
            if (running_) {
                // Continue goes on with the first step not yet heard.
                songPosition_ += static_cast<int>((estimator_.clocks() + kClocksPerStep - 1) / kClocksPerStep);
                scheduler_.stop();
            }
            running_ = armed_ = false;
            break;
        case kMidiSongPosition:
            // Two 7-bit halves, the low one first: 0x10 and 0x01 give 16 + 128 = 144 sixteenths.
            if (message.size() >= 3 && !running_) songPosition_ = message[1] | (message[2] << 7);
            break;
        default:
            break;
    }
}

void ClockFollower::clock(double when) {
    if (armed_) {
        armed_ = false;
        // An earlier run is ended before the estimator restarts its count, since step times are
        // worked out from clock numbers of the current run.
        scheduler_.stop();
        estimator_.reset();
        firstClock_ = when;
        estimator_.addClock(when);
        running_ = true;
        scheduler_.follow(this);
        if (startPosition_) scheduler_.startFrom(*startPosition_);
        else scheduler_.start();
        return;
    }
    estimator_.addClock(when);
}

bool ClockFollower::clockLost(double now) {
    if (!running_) return false;
    const std::optional<double> last = estimator_.lastArrival();
    const double interval = estimator_.clockInterval().value_or(0);
    // At 120 BPM a clock lasts about 0.0208 s, so eight make 0.167 s; at 240 BPM they make 0.083 s
    // and the 0.15 s minimum applies.
    if (!last || now - *last <= std::max(kLeastSilence, kMissingClocks * interval)) return false;
    running_ = false;
    scheduler_.stop();
    return true;
}

std::optional<double> ClockFollower::stepTime(std::int64_t n) const {
    if (!running_) return std::nullopt;
    // A single clock gives the estimator no line yet, so the first step uses the arrival time
    // itself.
    if (n == 0) return firstClock_;
    const std::int64_t clock = n * kClocksPerStep;
    // With two clocks received the latest is number 1 and the limit 13: step 2, at clock 12, has a
    // time, but step 3, at clock 18, has none yet.
    if (clock > estimator_.clocks() - 1 + kPredictedClocks) return std::nullopt;
    return estimator_.clockTime(clock);
}

double ClockFollower::stepLength() const {
    const std::optional<double> interval = estimator_.clockInterval();
    return interval ? *interval * kClocksPerStep : ownStepLength_();
}

}  // namespace norv
