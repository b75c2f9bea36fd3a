#pragma once
// Zoomed out over many slices, their edge lines crowd: thousands of them may
// overlap within a few pixels, and copying each line's row onto the surface
// costs more than all the rest of a paint. There, the lines of a run of
// crowded slices are blended into one row first, in list order, each pixel
// as much as the line covers it, and that row is stretched over the height
// once. Blending them apart from the waveform rounds a little differently
// where they overlap, which no eye can tell among so many; slices wide enough
// that their lines stand apart are never crowded and keep painting exactly as
// before.
#include <QRect>

#include <span>

#include "editor/waveform/waveform_picture.h"

class QPainter;

namespace norv {

// Slices in a row whose lines overlap before they count as a crowd.
constexpr std::size_t kCrowdedSlices = 3;

// How many markers from the first one on form a crowd: a slice whose two
// lines overlap, each one's start line overlapping the previous one's end
// line. Below kCrowdedSlices, the markers are not crowded.
std::size_t crowdedRunLength(std::span<const WaveformMarker> markers, int height);

// The run's lines blended into one row and stretched over `height`, where
// they meet `exposed`.
void drawCrowdedLines(QPainter& painter, std::span<const WaveformMarker> run, int height, const QRect& exposed);

}  // namespace norv
