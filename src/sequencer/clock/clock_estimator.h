#pragma once
// Where the clocks of a MIDI clock source (24 a beat) fall on the audio clock,
// told from the times they arrived at: a straight line through the recent
// arrivals that keeps the largest distance from any of them as small as can
// be (which, with the bounded random delays of a delivery, gets closer to
// the sender's own grid with every clock, much faster than a least-squares
// line). A line at a whole tempo is taken when it fits as well, which is how
// most sources play. A clock far off the line begins a new tempo once the
// next one agrees with it; a lone stray is left out.
#include <cstdint>
#include <deque>
#include <optional>

namespace norv {

class ClockEstimator {
public:
    // The delay a clock's delivery may add or take away, in seconds.
    static constexpr double kJitterBound = 0.002;
    // Clocks kept for the line: four beats.
    static constexpr std::size_t kWindow = 96;

    // Counts from clock 0 again (Start, Continue), forgetting the tempo.
    void reset();
    // The next clock arrived at audio time `when`.
    void addClock(double when);

    // Clocks since the reset.
    std::int64_t clocks() const { return count_; }
    // When clock `index` (0 the first since the reset) falls on the line;
    // none before two clocks.
    std::optional<double> clockTime(std::int64_t index) const;
    // Seconds between clocks; none before two clocks.
    std::optional<double> clockInterval() const;
    // The tempo, 60 / (24 × interval).
    std::optional<double> bpm() const;
    // When the latest clock arrived; none before the first.
    std::optional<double> lastArrival() const;

private:
    struct Arrival {
        std::int64_t index;
        double when;
    };
    struct Line {
        double origin = 0;    // the time of clock 0
        double interval = 0;  // seconds per clock
    };

    void refit();
    // How much later than the line a clock came (negative: earlier).
    double lateness(const Arrival& a) const;
    bool offLine(const Arrival& a) const;

    std::deque<Arrival> window_;
    std::optional<Arrival> stray_;  // far off the line, waiting for the next clock to agree
    std::optional<Line> line_;
    std::int64_t count_ = 0;
};

// The tempo as shown while following, with one decimal ("120.0").
double shownTempo(double bpm);

}  // namespace norv
