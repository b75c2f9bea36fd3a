/*
 * Computes step lengths, swing and flam times by plain arithmetic, without state.
 */
#include "sequencer/scheduler/timeline.h"

namespace norv {

double stepSeconds(double bpm) { return (60.0 / bpm) / 4.0; }

double intervalAfterStep(int step, double stepLength, double swingPercent) {
    const bool odd = step % 2 != 0;
    // At 120 bpm and swing 50, step 1 is followed by 0.125 + 0.020625 = 0.145625 s.
    return odd ? stepLength + stepLength * (swingPercent / 100.0) * 0.33 : stepLength;
}

double swingDelay(int step, double stepLength, double swingPercent) {
    return step % 2 != 0 ? stepLength * (swingPercent / 100.0) * 0.33 : 0.0;
}

std::array<double, 3> flamHitTimes(double t, double stepLength) {
    return {t, t + stepLength / 3.0, t + 2.0 * stepLength / 3.0};
}

}  // namespace norv
