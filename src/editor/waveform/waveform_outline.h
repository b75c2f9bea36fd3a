#pragma once
// The filled waveform's outline: from the centre line, the top edge column by
// column left to right, then the bottom edge right to left, one peak per
// column, heights scaled by the master volume.
#include <QPolygonF>

#include "audio/waveform_cache.h"

namespace norv {

// 2 × width + 1 points starting at (0, height / 2); column x reads peak
// floor(x / width × P), at most P − 1. Empty for an empty level or width.
QPolygonF waveformOutline(const WaveformLevel& peaks, int width, int height, double volume);

// The same outline over the columns first..last only (clamped to the
// surface), starting at (first, height / 2): what a partial repaint fills.
QPolygonF waveformOutline(const WaveformLevel& peaks, int width, int height, double volume, int first, int last);

}  // namespace norv
