#pragma once
// The step grid of a transport Norv follows, on the transport's frames. A
// step is a quarter of a beat, counted from bar 1, beat 1. With a timebase
// master the grid is the master's: its tempo, its beats per bar and its
// bar/beat/tick count. A master that gives the tick in double resolution
// places the grid exactly with every reading. Otherwise the tick at each
// period's first frame comes rounded down, so every reading bounds where the
// grid lies; the bounds of
// all readings since the last tempo change are kept: after a start the grid
// is the earliest they allow, which begins with the start's reading (exact
// after a relocation to a bar); after a tempo change while rolling it is the
// middle of what they allow. Readings a period apart narrow it to within a
// frame or so at most tempos. Without a master the grid is Norv's own tempo,
// counted from transport frame 0.
#include <cstdint>

#include "audio/engine/device/jack_transport.h"

namespace norv {

class FollowedGrid {
public:
    // Takes a reading of the transport; `ownBpm` is the tempo without a
    // master. True when it continues the grid, false when the grid begins
    // anew from it (the first reading, a relocation, another tempo or metre).
    bool observe(const engine::TransportPosition& position, double ownBpm);

    // The transport frame where absolute step `step` lies.
    double frameOfStep(std::int64_t step) const;
    // The first step at or after transport frame `frame`.
    std::int64_t firstStepFrom(double frame) const;
    // Frames from one step to the next.
    double stepFrames() const { return stepTicks() / ticksPerFrame_; }
    double bpm() const { return bpm_; }
    int stepsPerBar() const;

private:
    double stepTicks() const { return ticksPerBeat_ / 4.0; }
    double ticksAtAnchor() const;
    // A grid of this tempo and metre begins.
    void begin(bool master, double bpm, double ticksPerBeat, double beatsPerBar, const engine::TransportPosition& p);

    bool known_ = false;
    bool master_ = false;
    double bpm_ = 120;
    double ticksPerBeat_ = engine::kMasterTicksPerBeat;
    double beatsPerBar_ = 4;
    double ticksPerFrame_ = 0;
    // The grid's ticks at `anchorFrame_` lie in [low_, high_).
    double anchorFrame_ = 0;
    bool fromStart_ = false;  // the grid began at a start's reading
    double low_ = 0;
    double high_ = 0;
};

// Where absolute step `step` falls in a pattern of `stepCount` steps when
// every cycle begins on a bar: a cycle spans as many whole bars as the
// pattern needs (at least one), and the pattern starts again inside it
// when it is shorter.
struct PatternPlace {
    int step;           // 0 .. stepCount - 1
    bool cycleStart;    // the step begins a cycle
};
PatternPlace patternPlace(std::int64_t step, int stepsPerBar, int stepCount);

}  // namespace norv
