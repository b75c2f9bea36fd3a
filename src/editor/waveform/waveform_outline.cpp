/*
 * Builds the polygon that is filled as the waveform, for the whole width or a range of columns,
 * writing each column's top and bottom point in one pass.
 */
#include "editor/waveform/waveform_outline.h"

#include <algorithm>
#include <cmath>

#include "editor/waveform_geometry.h"

namespace norv {

QPolygonF waveformOutline(const WaveformLevel& peaks, int width, int height, double volume) {
    return waveformOutline(peaks, width, height, volume, 0, width - 1);
}

QPolygonF waveformOutline(const WaveformLevel& peaks, int width, int height, double volume, int first, int last) {
    QPolygonF outline;
    first = std::max(first, 0);
    last = std::min(last, width - 1);
    if (peaks.empty() || width <= 0 || last < first) return outline;
    const double centre = height / 2.0;
    // At height 200 and volume 0.5 the centre is 100 and the scale 50, so a peak of 1 reaches up
    // to y = 50.
    const double scale = volume * centre;
    const auto peakCount = static_cast<long long>(peaks.size());
    const int columns = last - first + 1;

    // Three columns make 7 points: 0 is the start, 1 to 3 the top, and 6 down to 4 the bottom, so
    // the first column's bottom point comes last.
    outline.resize(2 * columns + 1);
    outline[0] = QPointF(first, centre);
    for (int i = 0; i < columns; ++i) {
        const int x = first + i;
        const WaveformPeak& peak = peaks[waveformPeakIndexForColumn(x, width, peakCount)];
        outline[1 + i] = QPointF(x, centre - std::fabs(peak.max) * scale);
        outline[2 * columns - i] = QPointF(x, centre + std::fabs(peak.min) * scale);
    }
    return outline;
}

}  // namespace norv
