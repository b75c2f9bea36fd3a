/*
 * Pure arithmetic between sample times, surface pixels and peak indices; nothing here keeps state,
 * so results depend on the arguments alone.
 */
#include "editor/waveform_geometry.h"

#include <algorithm>
#include <cmath>

namespace norv {

double waveformTimeAt(double x, double surfaceWidth, double duration) {
    return surfaceWidth > 0 ? x / surfaceWidth * duration : 0;
}

double waveformXAt(double time, double duration, double surfaceWidth) {
    // Written as a negation so that a NaN duration also gives 0.
    if (!(duration > 0)) return 0;
    return std::clamp(time / duration * surfaceWidth, -kFarOffSurface, surfaceWidth + kFarOffSurface);
}

WaveformButton waveformButtonAt(double x, double y) {
    if (y < 8 || y > 36) return WaveformButton::None;
    if (x >= 8 && x <= 36) return WaveformButton::Play;
    if (x >= 42 && x <= 70) return WaveformButton::Stop;
    return WaveformButton::None;
}

double waveformScrollToCentre(double sx, double ex, double visibleWidth) {
    return std::max(0.0, (sx + ex) / 2 - visibleWidth / 2);
}

int waveformSurfaceWidth(double visibleWidth, double zoom) {
    return static_cast<int>(std::floor(visibleWidth * zoom + 0.5));
}

long long waveformPeakIndexForColumn(int x, int surfaceWidth, long long peakCount) {
    // The cast keeps the division fractional: with 800 columns and 400 peaks, x = 3 gives 1.5 and
    // reads peak 1. surfaceWidth must not be 0.
    const auto index = static_cast<long long>(std::floor(static_cast<double>(x) / surfaceWidth * peakCount));
    return std::min(index, peakCount - 1);
}

}  // namespace norv
