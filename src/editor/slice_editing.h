#pragma once
// Making and shaping slices on the waveform surface, as changes to the state
// record. Pointer positions are surface pixels (see waveform_geometry.h),
// times are milliseconds on a monotonic clock; nothing here needs a window.
// The callers rebuild the views and restart sounding slices as each result says.
#include <optional>

#include "model/state.h"
#include "editor/double_tap.h"

namespace norv {

constexpr double kNewSliceMaxSeconds = 0.5;
constexpr double kMinimumDraggedSliceSeconds = 0.01;
constexpr double kDragRestartIntervalMs = 100;

// Moves one edge of a slice to time t, held to 0 ... duration, as an edge
// drag and the Start and End sliders do: the slice stays at least 0.01 s long
// and within the sample. The other edge stays where it is, except at the
// sample's end: an end that cannot be 0.01 s after the start moves the start
// back instead.
void placeSliceEdge(Slice& slice, SliceEdge edge, double t, double duration);

// Position of the editing slice, or none when there is none or it left the list.
std::optional<int> editingSlicePosition(const State& s);

// A new slice at time t with the creation values: it ends at the earlier of
// t + 0.5 s and the start of the first slice (in list order) that starts
// later, or of the sample's end. The list is then sorted by start, keeping
// the order of equal starts, and the new slice becomes the editing slice.
// The other slices' rows, flags and multi-tempo slots move with them (see
// slice_data_follows.h). With Snap to zero, t and t + 0.5 s first go to
// their nearest zero crossings (zero_crossing.h). Needs a sample.
SliceRef insertSliceAt(State& s, double t);

enum class WaveformPress {
    Ignored,         // nothing happened
    PlayFullSample,  // the Play button: start the whole-sample preview
    StopFullSample,  // the Stop button: stop it
    SliceMade,       // a double tap made a slice (rebuild grid, list, waveform)
    EdgeGrabbed,     // a drag of an edge of the editing slice began
};

// A pointer press on the surface. Presses on the buttons never reach the
// double-tap test; only the primary button grabs an edge, the start edge
// winning when both are near.
WaveformPress pressOnWaveform(State& s, DoubleTapDetector& taps, double x, double y, double surfaceWidth,
                              double nowMs, bool primaryButton);

// The edge of the editing slice within grabbing reach of x (start first), or
// none without a sample, an editing slice in the list, or an edge in reach.
std::optional<SliceEdge> editingEdgeNear(const State& s, double x, double surfaceWidth);

enum class WaveformCursor { Crosshair, ColResize };
// The cursor over the surface: col-resize near an edge of the editing slice.
WaveformCursor waveformHoverCursor(const State& s, double x, double surfaceWidth);

// Whether a sounding slice may be restarted now: the first time, or more than
// 100 ms after the last restart.
bool dragRestartDue(const std::optional<double>& lastRestartMs, double nowMs);

struct DragMove {
    bool dragging = false;                  // a drag runs: rebuild list and waveform
    std::optional<int> restartPosition;     // call updatePlayingSliceAudio for it
};

// A pointer movement anywhere during a drag: moves the grabbed edge to the
// time under x as placeSliceEdge does; with Snap to zero the time goes to its
// nearest zero crossing first. The list is never re-sorted.
DragMove dragEdgeTo(State& s, double x, double surfaceWidth, double nowMs);

// Pointer release or cancellation anywhere: ends any drag. Returns the
// position to restart once more so the sound follows the final edges.
std::optional<int> endEdgeDrag(State& s);

struct WheelStep {
    bool consumed = false;     // suppress the wheel's usual scrolling
    SliceRef newEditingSlice;  // set when the editing slice moved: rebuild list
                               // and waveform, then scroll to it
};

// The wheel anywhere in the window steps the editing slice: a negative
// vertical amount (the wheel turned up, away from the user; Qt reports that
// as a positive angleDelta().y(), so pass its negation) to the previous
// position, anything else, a purely horizontal turn included, to the next. An
// editing slice that left the list counts as position −1, so either
// direction lands on position 0.
WheelStep stepEditingSlice(State& s, double verticalDelta);

// Scroll offset that centres a slice on the waveform, or none without a
// sample or a slice.
std::optional<double> scrollOffsetForSlice(const State& s, const SliceRef& slice, double surfaceWidth,
                                           double visibleWidth);

}  // namespace norv
