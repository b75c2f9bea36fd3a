#pragma once
// The MIDI clock a run sends: Start as its first step sounds (or Song
// Position Pointer and Continue when it begins elsewhere), 24 clocks a beat
// on the run's own beat grid whatever the swing, Stop when it ends. The
// clocks of a step are laid out as the step is placed, from the tempo it was
// placed with, so a tempo change takes effect from the next step's clocks
// and the clock never parts from the steps.
#include <optional>

#include "sequencer/clock/clock_message.h"

namespace norv {

// Follows the beat grid of a run: where the steps fall without swing.
class BeatGridListener {
public:
    virtual ~BeatGridListener() = default;
    // The run's first step is to sound at `time`: from the top, or from
    // `songPosition` (in sixteenths) after a relocation.
    virtual void runBegins(double time, std::optional<int> songPosition) = 0;
    // The grid's next step falls at `time` and lasts `stepLength`.
    virtual void stepPlaced(double time, double stepLength) = 0;
    // The run ended at `time`.
    virtual void runEnds(double time) = 0;
};

class ClockOut final : public BeatGridListener {
public:
    explicit ClockOut(ClockPort& port) : port_(port) {}

    void runBegins(double time, std::optional<int> songPosition) override;
    void stepPlaced(double time, double stepLength) override;
    void runEnds(double time) override;

private:
    ClockPort& port_;
    bool running_ = false;
};

}  // namespace norv
