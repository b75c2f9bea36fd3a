/*
 * Turns one level of peaks into a single shape around the centre line, with one top and one bottom
 * point per column.
 */
#include "editor/waveform_outline.h"

#include <cmath>

#include "editor/waveform_geometry.h"

namespace norv {

QPolygonF waveformOutline(const WaveformLevel& peaks, int width, int height, double volume) {
    QPolygonF outline;
    if (peaks.empty() || width <= 0) return outline;
    const double centre = height / 2.0;
    const double scale = volume * centre;
    const auto peakCount = static_cast<long long>(peaks.size());

    outline.resize(2 * width + 1);
    outline[0] = QPointF(0, centre);
    for (int x = 0; x < width; ++x) {
        const WaveformPeak& peak = peaks[waveformPeakIndexForColumn(x, width, peakCount)];
        outline[1 + x] = QPointF(x, centre - std::fabs(peak.max) * scale);
        // Filled from the end backwards, so the bottom edge runs right to left: at width 3, x = 0,
        // 1, 2 go to indices 6, 5, 4.
        outline[2 * width - x] = QPointF(x, centre + std::fabs(peak.min) * scale);
    }
    return outline;
}

}  // namespace norv
