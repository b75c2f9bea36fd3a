#pragma once
// The waveform area of the Editor view: its surface, its redraw (drawWaveform
// in app/views.h), the zoom and the scrolling to a slice.
#include "model/state.h"

namespace norv {

class WaveformSurface;

// The surface of the window that exists now, or null.
WaveformSurface* waveformSurface();

// Keeps the surface as high as the area's visible part (call once per window).
void watchWaveformArea();

// Clears the surface to transparent, keeping its size (the sample was deleted).
void clearWaveform();

// Scrolls the waveform area, smoothly, so that the slice is centred; nothing
// without a sample or a slice.
void scrollToSlice(const SliceRef& slice);

// The master volume the waveform is scaled by, 0 to 1.
double waveformVolume();

}  // namespace norv
