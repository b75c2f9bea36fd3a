/*
 * Compares a press with the stored one before overwriting it; storing first would match every
 * press against itself.
 */
#include "editor/double_tap.h"

#include <cmath>

namespace norv {

bool DoubleTapDetector::press(double timeMs, double x) {
    const bool isDoubleTap =
        timeMs - previousTimeMs_ < kDoubleTapMs && std::fabs(x - previousX_) < kDoubleTapPixels;
    previousTimeMs_ = timeMs;
    previousX_ = x;
    return isDoubleTap;
}

}  // namespace norv
