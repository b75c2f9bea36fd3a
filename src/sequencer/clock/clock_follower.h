#pragma once
// The sequencer following a MIDI clock: Start, Continue, Stop and Song
// Position Pointer drive the run; the clocks tell the tempo and the grid
// (ClockEstimator), and each step is placed at the time its clock is
// predicted to fall, a look-ahead in advance, never when a clock arrives, so
// the jitter of the delivery does not reach the rhythm. A run's first step
// is the first clock after Start or Continue. A clock that stops coming stops
// the run.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "sequencer/clock/clock_estimator.h"
#include "sequencer/scheduler/step_scheduler.h"

namespace norv {

class ClockFollower final : public FollowedStepTimes {
public:
    // Clocks that may go missing before the run stops (a third of a beat),
    // and the least time that takes.
    static constexpr int kMissingClocks = 8;
    static constexpr double kLeastSilence = 0.15;
    // How far past the latest clock steps are predicted (half a beat).
    static constexpr int kPredictedClocks = 12;

    // `ownStepLength` tells the step length of the sequencer's own tempo,
    // used until the clock's is known.
    ClockFollower(StepScheduler& scheduler, std::function<double()> ownStepLength);

    // A MIDI message that arrived at audio time `when`; only the clock's
    // messages are acted on.
    void receive(std::span<const unsigned char> message, double when);
    // True, once, when the clock has stopped coming during a run: the run is
    // then stopped. Called from time to time with the audio time.
    bool clockLost(double now);

    // The followed tempo, once told.
    std::optional<double> bpm() const { return estimator_.bpm(); }

    std::optional<double> stepTime(std::int64_t n) const override;
    double stepLength() const override;

private:
    void clock(double when);

    StepScheduler& scheduler_;
    std::function<double()> ownStepLength_;
    ClockEstimator estimator_;
    bool running_ = false;
    // Start or Continue came: the next clock begins a run.
    bool armed_ = false;
    std::optional<int> startPosition_;  // the song position to continue from (none: the top)
    int songPosition_ = 0;              // in sixteenths, kept over a Stop for Continue
    std::optional<double> firstClock_;
};

}  // namespace norv
