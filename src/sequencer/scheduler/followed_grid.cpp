#include "sequencer/scheduler/followed_grid.h"

#include <algorithm>
#include <cmath>

namespace norv {
namespace {

// Readings of one grid agree to within this many ticks of rounding.
constexpr double kTickSlack = 1e-6;

}  // namespace

bool FollowedGrid::observe(const engine::TransportPosition& p, double ownBpm) {
    const bool master = p.bbt && p.bpm > 0 && p.ticksPerBeat > 0 && p.beatsPerBar > 0;
    const double bpm = master ? p.bpm : ownBpm;
    const double ticksPerBeat = master ? p.ticksPerBeat : engine::kMasterTicksPerBeat;
    const double beatsPerBar = master ? p.beatsPerBar : 4;
    const bool sameGrid = known_ && master == master_ && bpm == bpm_ && ticksPerBeat == ticksPerBeat_ &&
                          beatsPerBar == beatsPerBar_;
    if (!master) {
        // Norv's own tempo from frame 0: nothing to learn from readings.
        begin(false, bpm, ticksPerBeat, beatsPerBar, p);
        anchorFrame_ = 0;
        low_ = high_ = 0;
        return sameGrid;
    }
    const double reading = p.absoluteTicks();
    // A whole tick rounded down, or the tick itself in double resolution.
    const double width = p.exactTick ? 0 : 1;
    if (sameGrid) {
        const double elapsed = (static_cast<double>(p.frame) - anchorFrame_) * ticksPerFrame_;
        const double low = std::max(low_, reading - elapsed);
        const double high = std::min(high_, reading + width - elapsed);
        if (low < high + kTickSlack) {
            low_ = low;
            high_ = std::max(low, high);
            return true;
        }
    }
    begin(true, bpm, ticksPerBeat, beatsPerBar, p);
    anchorFrame_ = static_cast<double>(p.frame);
    fromStart_ = p.motion == engine::TransportPosition::Motion::Starting;
    low_ = reading;
    high_ = reading + width;
    return false;
}

void FollowedGrid::begin(bool master, double bpm, double ticksPerBeat, double beatsPerBar,
                         const engine::TransportPosition& p) {
    known_ = true;
    master_ = master;
    bpm_ = bpm;
    ticksPerBeat_ = ticksPerBeat;
    beatsPerBar_ = beatsPerBar;
    ticksPerFrame_ = bpm * ticksPerBeat / (60.0 * p.sampleRate);
}

double FollowedGrid::ticksAtAnchor() const {
    // After a start: the earliest the readings allow, the start's own tick
    // (exact after a relocation to a bar) unless later readings say it lies
    // later. Else the middle of what they allow.
    return fromStart_ ? low_ : (low_ + high_) / 2;
}

double FollowedGrid::frameOfStep(std::int64_t step) const {
    return anchorFrame_ + (static_cast<double>(step) * stepTicks() - ticksAtAnchor()) / ticksPerFrame_;
}

std::int64_t FollowedGrid::firstStepFrom(double frame) const {
    const double ticks = ticksAtAnchor() + (frame - anchorFrame_) * ticksPerFrame_;
    auto step = static_cast<std::int64_t>(std::ceil(ticks / stepTicks() - 1e-9));
    while (frameOfStep(step) < frame - 1e-6) ++step;
    return std::max<std::int64_t>(step, 0);
}

int FollowedGrid::stepsPerBar() const { return std::max(1, static_cast<int>(std::lround(beatsPerBar_ * 4))); }

PatternPlace patternPlace(std::int64_t step, int stepsPerBar, int stepCount) {
    const int barsPerCycle = std::max(1, (stepCount + stepsPerBar - 1) / stepsPerBar);
    const std::int64_t cycleSteps = static_cast<std::int64_t>(barsPerCycle) * stepsPerBar;
    const std::int64_t inCycle = ((step % cycleSteps) + cycleSteps) % cycleSteps;
    return {static_cast<int>(inCycle % stepCount), inCycle == 0};
}

}  // namespace norv
