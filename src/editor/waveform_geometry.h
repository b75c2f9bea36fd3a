#pragma once
// Where things are on the waveform surface. Positions are surface pixels from
// its top-left corner (they include the area's scroll offset); W is the
// surface width and duration the sample's.

namespace norv {

// Time under surface x: x / W × duration (0 on a surface without width).
double waveformTimeAt(double x, double surfaceWidth, double duration);
// Surface x of a time: t / duration × W (0 for a sample without duration).
// A time far outside the sample (a project may hold any slice edge) is held
// kFarOffSurface pixels off the surface, so that pixel sums stay within int.
constexpr double kFarOffSurface = 1e7;
double waveformXAt(double time, double duration, double surfaceWidth);

// The two buttons at the surface's top-left; their hit squares include the bounds.
enum class WaveformButton { None, Play, Stop };
WaveformButton waveformButtonAt(double x, double y);

// An edge is within grabbing reach when the pointer is under this many pixels from it.
constexpr double kEdgeGrabPixels = 10;

// Horizontal scroll offset that centres the span sx..ex in a view of the given
// width: max(0, (sx + ex) / 2 − visibleWidth / 2). The area limits it at its right end.
double waveformScrollToCentre(double sx, double ex, double visibleWidth);

// Surface width for a visible width at a zoom: rounded, halves up.
int waveformSurfaceWidth(double visibleWidth, double zoom);

// Index of the peak a column reads: floor(x / W × P), at most P − 1.
long long waveformPeakIndexForColumn(int x, int surfaceWidth, long long peakCount);

}  // namespace norv
