/*
 * Turns pointer and wheel input on the waveform into edits of the slices in State. A press may
 * make a slice or grab an edge; grabbing fills draggingSlice, dragSliceRef and dragMode, which
 * dragEdgeTo reads on each move and endEdgeDrag clears. The edge is moved through the held
 * reference, while the list position only tells the caller which slice to restart. The results say
 * what the caller has to do next.
 */
#include "editor/slice_editing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "editor/waveform_geometry.h"
#include "editor/zero_crossing.h"
#include "model/slice_data_follows.h"

namespace norv {

namespace {

// Dereferences the buffer unchecked, so a sample must be present; the callers here test for it or,
// like insertSliceAt, require it.
double sampleDuration(const State& s) { return s.audioBuffer->duration(); }

bool isListPosition(const State& s, int position) {
    return position >= 0 && position < static_cast<int>(s.slices.size());
}

}  // namespace

void placeSliceEdge(Slice& slice, SliceEdge edge, double t, double duration) {
    t = std::clamp(t, 0.0, duration);
    if (edge == SliceEdge::Start) {
        // Held at 0 too: an end below 0.01 s from a project must not pull the start before the sample.
        slice.start = std::max(0.0, std::min(t, slice.end - kMinimumDraggedSliceSeconds));
        return;
    }
    // With start 1.995, t 1.998 and duration 2.0, the end becomes min(2.005, 2.0) = 2.0 and the
    // start then moves back to 1.99.
    slice.end = std::min(std::max(t, slice.start + kMinimumDraggedSliceSeconds), duration);
    // At the sample's end the minimum length comes from the start instead.
    slice.start = std::max(0.0, std::min(slice.start, slice.end - kMinimumDraggedSliceSeconds));
}

std::optional<int> editingSlicePosition(const State& s) { return slicePosition(s, s.selectedSliceForEditing); }

SliceRef insertSliceAt(State& s, double tapped) {
    const double t = snappedEdge(s, tapped);
    // Strictly later: a slice that starts exactly at t does not limit the new one.
    const auto later = std::find_if(s.slices.begin(), s.slices.end(),
                                    [t](const SliceRef& slice) { return slice->start > t; });
    const double limit = later != s.slices.end() ? (*later)->start : sampleDuration(s);
    const double longest = t + kNewSliceMaxSeconds;

    auto slice = std::make_shared<Slice>();
    slice->start = t;
    // For t = 1.0, longest is 1.5. A next slice at 1.2 gives the end 1.2 as it stands; one at 1.6
    // gives 1.5 moved by snappedEdge, but never past 1.6.
    slice->end = longest < limit ? std::min(limit, snappedEdge(s, longest)) : limit;
    // The old order is copied before the insertion, because moveSliceDataWithSlices needs it to
    // carry over what is keyed by position.
    const std::vector<SliceRef> before = s.slices;
    s.slices.push_back(slice);
    // The new slice was appended last, so a stable sort puts it behind any slice with the same
    // start.
    std::stable_sort(s.slices.begin(), s.slices.end(),
                     [](const SliceRef& a, const SliceRef& b) { return a->start < b->start; });
    moveSliceDataWithSlices(s, before);
    s.selectedSliceForEditing = slice;
    return slice;
}

WaveformPress pressOnWaveform(State& s, DoubleTapDetector& taps, double x, double y, double surfaceWidth,
                              double nowMs, bool primaryButton) {
    if (!s.audioBuffer) return WaveformPress::Ignored;
    switch (waveformButtonAt(x, y)) {
        case WaveformButton::Play: return WaveformPress::PlayFullSample;
        case WaveformButton::Stop: return WaveformPress::StopFullSample;
        case WaveformButton::None: break;
    }
    // The detector sees every press that gets this far, whichever button made it, and is asked
    // before the edge test, so a double tap near an edge makes a slice instead of grabbing.
    if (taps.press(nowMs, x)) {
        insertSliceAt(s, waveformTimeAt(x, surfaceWidth, sampleDuration(s)));
        return WaveformPress::SliceMade;
    }
    if (!primaryButton) return WaveformPress::Ignored;
    const std::optional<SliceEdge> edge = editingEdgeNear(s, x, surfaceWidth);
    if (!edge) return WaveformPress::Ignored;
    s.draggingSlice = editingSlicePosition(s);
    s.dragSliceRef = s.selectedSliceForEditing;
    s.dragMode = *edge;
    return WaveformPress::EdgeGrabbed;
}


std::optional<SliceEdge> editingEdgeNear(const State& s, double x, double surfaceWidth) {
    // The state can still hold an editing slice that has left the list; the position test keeps
    // such a slice from being grabbed.
    if (!s.audioBuffer || !editingSlicePosition(s)) return std::nullopt;
    const Slice& slice = *s.selectedSliceForEditing;
    const double duration = sampleDuration(s);
    if (std::fabs(x - waveformXAt(slice.start, duration, surfaceWidth)) < kEdgeGrabPixels) return SliceEdge::Start;
    if (std::fabs(x - waveformXAt(slice.end, duration, surfaceWidth)) < kEdgeGrabPixels) return SliceEdge::End;
    return std::nullopt;
}

WaveformCursor waveformHoverCursor(const State& s, double x, double surfaceWidth) {
    return editingEdgeNear(s, x, surfaceWidth) ? WaveformCursor::ColResize : WaveformCursor::Crosshair;
}

bool dragRestartDue(const std::optional<double>& lastRestartMs, double nowMs) {
    return !lastRestartMs || nowMs - *lastRestartMs > kDragRestartIntervalMs;
}

DragMove dragEdgeTo(State& s, double x, double surfaceWidth, double nowMs) {
    if (!s.draggingSlice || !s.dragSliceRef || !s.audioBuffer) return {};
    const double duration = sampleDuration(s);
    // Held to the sample before snapping, so that snappedEdge gets a time inside it;
    // placeSliceEdge then holds the snapped time as well.
    const double t = std::clamp(waveformTimeAt(x, surfaceWidth, duration), 0.0, duration);
    placeSliceEdge(*s.dragSliceRef, s.dragMode.value_or(SliceEdge::End), snappedEdge(s, t), duration);

    DragMove move;
    move.dragging = true;
    // The edge moves on every call, but restarts are spaced out: with none before, moves at 0, 60
    // and 120 ms ask for restarts at 0 and 120.
    if (isListPosition(s, *s.draggingSlice) && dragRestartDue(s._lastDragRetrigger, nowMs)) {
        s._lastDragRetrigger = nowMs;
        move.restartPosition = s.draggingSlice;
    }
    return move;
}

std::optional<int> endEdgeDrag(State& s) {
    const std::optional<int> dragged = s.draggingSlice;
    s.draggingSlice.reset();
    s.dragMode.reset();
    s.dragSliceRef.reset();
    if (dragged && isListPosition(s, *dragged)) return dragged;
    return std::nullopt;
}

WheelStep stepEditingSlice(State& s, double verticalDelta) {
    if (!s.audioBuffer || s.slices.empty() || !s.selectedSliceForEditing) return {};
    const int count = static_cast<int>(s.slices.size());
    // A missing editing slice gives p = -1, so q is max(0, -2) = 0 one way and min(count - 1, 0) =
    // 0 the other. At either end of the list q equals p: the wheel is still consumed, but nothing
    // changes.
    const int p = editingSlicePosition(s).value_or(-1);
    const int q = verticalDelta < 0 ? std::max(0, p - 1) : std::min(count - 1, p + 1);
    WheelStep step;
    step.consumed = true;
    if (q != p) {
        s.selectedSliceForEditing = s.slices[q];
        step.newEditingSlice = s.slices[q];
    }
    return step;
}

std::optional<double> scrollOffsetForSlice(const State& s, const SliceRef& slice, double surfaceWidth,
                                           double visibleWidth) {
    if (!s.audioBuffer || !slice) return std::nullopt;
    const double duration = sampleDuration(s);
    return waveformScrollToCentre(waveformXAt(slice->start, duration, surfaceWidth),
                                  waveformXAt(slice->end, duration, surfaceWidth), visibleWidth);
}

}  // namespace norv
