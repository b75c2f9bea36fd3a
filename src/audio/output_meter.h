#pragma once
// The output meter's reading: the peaks of what the output context gives out,
// taken from the render side without locks, and the meter's ballistics. The
// bars rise at once to each peak and fall at kMeterFallDbPerSecond; each
// channel's highest peak is held for kPeakHoldSeconds; the clip light comes on
// when a sample reaches full scale and stays on until it is put out. The
// clock is an input, so the ballistics are plain arithmetic.
#include <array>
#include <functional>

class QObject;

namespace norv {

constexpr double kMeterFloorDb = -60;       // shown as silence, and below it
constexpr double kMeterFallDbPerSecond = 24;
constexpr double kPeakHoldSeconds = 1.5;
// The largest 16-bit sample: a peak this high leaves no headroom.
constexpr double kClipLevel = 32767.0 / 32768.0;

using StereoPeaks = std::array<float, 2>;  // linear, per channel

// The output context's peaks since they were last taken, reset to silence.
StereoPeaks takeOutputPeaks();
// Whether the output has given out anything above the floor since the peaks
// were last taken; leaves them in place.
bool outputSoundedSinceTaken();

// `handler` runs on the user-interface thread at the next delivery of the
// output's events after the output sounded, for as long as `owner` lives;
// a later call replaces it. The meter sleeps until then.
void setOutputSoundingHandler(QObject* owner, std::function<void()> handler);
// Runs the handler when the output has sounded; called with each delivery of
// the output context's events.
void notifyIfOutputSounded();

// dBFS of a linear level, kMeterFloorDb at or below the floor.
double toDbfs(double level);

class MeterBallistics {
public:
    struct Channel {
        double levelDb = kMeterFloorDb;  // the bar
        double holdDb = kMeterFloorDb;   // the held peak
        double heldSince = 0;            // when the held peak was reached
    };

    // The peaks read at `now` (seconds, on any steady clock).
    void update(const StereoPeaks& peaks, double now);
    const Channel& channel(int c) const { return channels_[c]; }
    // The higher of the two held peaks.
    double peakDb() const;
    bool clipped() const { return clipped_; }
    void resetClip() { clipped_ = false; }
    // Nothing above the floor to show: the bars and the held peaks are down.
    bool settled() const;

private:
    std::array<Channel, 2> channels_;
    double lastUpdate_ = 0;
    bool started_ = false;
    bool clipped_ = false;
};

}  // namespace norv
