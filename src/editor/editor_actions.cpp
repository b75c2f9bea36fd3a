/*
 * Carries out the editor's operations on the sample and its slices. Most of them wrap a change to
 * the shared `state` in edit(), under the name of the step, and announce what changed from inside
 * it. Changes to the members of slices go through editSlices, which narrows the scope to the
 * slices and passes a gesture text under which moves in a row share one step. Transient and
 * spectral detection meet in adoptDetectedSlices. Choosing or highlighting a slice and the snap
 * switch change the state outside edit().
 */
#include "editor/editor_actions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/state.h"
#include "model/changes.h"
#include "model/history.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_info_text.h"
#include "audio/effects/slice_effects.h"
#include "editor/sample_resets.h"
#include "editor/spectral_onsets.h"
#include "editor/transient_detection.h"
#include "audio/waveform_cache.h"
#include "editor/zero_crossing.h"

namespace norv {

namespace {

void rebuildAfterListChange() { announce(Change::SlicesReplaced); }

// Slices went: their processed buffers go too, giving the memory back at once.
void rebuildAfterSlicesRemoved() {
    invalidateSliceEffectsCache();
    rebuildAfterListChange();
}
void rebuildAfterSliceEdit() { announce(Change::SliceEdited); }

// A detector's slices replace the list, on zero crossings when chosen.
void adoptDetectedSlices(std::vector<SliceRef> found) {
    edit("Auto Detect", [&] {
        // Snapped while the slices are still held here: the next line moves them into the state
        // and leaves `found` empty.
        snapSliceEdges(state, found);
        replaceSlices(state, std::move(found));
        rebuildAfterSlicesRemoved();
    });
}

// The text also serves as the control's part of the gesture, so two parameters must not share a
// name: moves of one would then join the step of the other.
const char* sliceParamStepName(SliceParam param) {
    switch (param) {
    case SliceParam::Start: return "Move slice start";
    case SliceParam::End: return "Move slice end";
    case SliceParam::Volume: return "Change slice volume";
    case SliceParam::Pan: return "Change slice pan";
    case SliceParam::FadeIn: return "Change fade in";
    case SliceParam::FadeOut: return "Change fade out";
    }
    return "Change slice";
}

// One slider or field of one slice: its moves in a row make one step.
std::string sliceControlGesture(int i, const char* control) { return std::to_string(i) + ' ' + control; }

// A change to the members of slices in place, which no other part follows.
void editSlices(std::string_view name, const std::string& gesture, const std::function<void()>& change) {
    edit(name, change, {EditScope::Slices, gesture});
}

}  // namespace

// `sample` must not be null when no cache is given, since the cache is then built from its
// contents.
void adoptImportedSample(std::shared_ptr<engine::AudioBuffer> sample, const std::string& fileName,
                         double windowWidth, std::shared_ptr<WaveformCache> cache, std::string_view stepName) {
    // Built before the edit, because the lambda below moves the sample away.
    if (!cache) cache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, windowWidth);
    // The change moves out of captured references, so it can run only once and must run before
    // this function returns.
    edit(stepName, [&] {
        replaceSample(state, std::move(sample), std::move(cache));
        state.sampleFileName = fileName;
        state.sampleName = sampleDisplayName(QString::fromStdString(fileName)).toStdString();
        // Buffers processed from the old sample are dropped before the announcement, so nothing
        // that reacts to it finds them.
        invalidateSliceEffectsCache();
        announce(Change::SampleReplaced);
    });
}

void deleteSample() {
    edit("Delete sample", [] {
        removeSample(state);
        invalidateSliceEffectsCache();
        announce(Change::SampleReplaced);
    });
}

void clearAllSlices() {
    edit("Clear slices", [] {
        clearSlices(state);
        rebuildAfterSlicesRemoved();
    });
}

void detectTransients(double sensitivity) {
    if (!state.audioBuffer) return;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    // Only channel 0 is searched: a transient found in another channel alone makes no slice.
    adoptDetectedSlices(
        findTransientSlices(sample.getChannelData(0), sample.length(), sample.sampleRate(), sensitivity));
}

void adoptSpectralOnsets(const std::shared_ptr<engine::AudioBuffer>& sample, const std::vector<double>& onsets) {
    // Compared by identity, so onsets found in an earlier buffer are dropped even when the same
    // file was imported again. The null check comes first because two null pointers would compare
    // equal.
    if (!sample || state.audioBuffer != sample) return;
    adoptDetectedSlices(slicesFromOnsets(onsets, sample->duration()));
}

void sliceByGrid(GridDivision division, int count, bool fromEditingSlice) {
    if (!state.audioBuffer) return;
    const double duration = state.audioBuffer->duration();
    std::vector<double> edges;
    if (division == GridDivision::Count) {
        // A count outside the limits is brought to the nearest one: 1 cuts into 2 parts, 100 into
        // 64.
        edges = countGridEdges(duration, std::clamp(count, kGridCountMin, kGridCountMax));
    } else {
        // The position is looked up before the slice's start is read; an editing slice that is not
        // in the list leaves the origin at 0.
        const bool fromEditing = fromEditingSlice && editingSlicePosition(state);
        const double origin = fromEditing ? state.selectedSliceForEditing->start : 0;
        edges = noteGridEdges(duration, origin, gridNoteSeconds(division, currentSceneOf(state).bpm));
    }
    edit("Slice by Grid", [&] {
        // Edges are snapped before they are paired, so neighbouring slices still share one
        // boundary.
        replaceSlices(state, slicesBetween(snappedEdges(state, std::move(edges))));
        rebuildAfterSlicesRemoved();
    });
}

// Sets the flag alone: edges already placed stay where they are, and nothing is announced.
void setSnapToZero(bool on) { state.snapToZero = on; }

void adoptTempo(double bpm) {
    edit("Set tempo", [bpm] {
        setTempo(state, bpm);
        announce(Change::Pattern);
    });
}

WaveformPress pressWaveform(DoubleTapDetector& taps, double x, double y, double surfaceWidth, double nowMs,
                            bool primaryButton) {
    WaveformPress press{};
    // Whether a press makes a slice is known only once pressOnWaveform has run, so every press
    // runs inside the edit, but only SliceMade is announced as a new list.
    edit("Make slice", [&] {
        press = pressOnWaveform(state, taps, x, y, surfaceWidth, nowMs, primaryButton);
        if (press == WaveformPress::SliceMade) rebuildAfterListChange();
    });
    return press;
}

std::optional<int> moveEdgeDrag(double x, double surfaceWidth, double nowMs) {
    // Most pointer movements come with no drag: they pass the history by.
    if (!state.draggingSlice) return dragEdgeTo(state, x, surfaceWidth, nowMs).restartPosition;
    DragMove move;
    // Every move of a drag carries the same gesture text, so the drag is one step until
    // releaseEdgeDrag ends the gesture.
    editSlices("Move slice edge", "edge drag", [&] {
        move = dragEdgeTo(state, x, surfaceWidth, nowMs);
        if (move.dragging) rebuildAfterSliceEdit();
    });
    return move.restartPosition;
}

std::optional<int> releaseEdgeDrag() {
    endGesture();
    return endEdgeDrag(state);
}

WheelStep wheelEditingSlice(double verticalDelta) {
    const WheelStep step = stepEditingSlice(state, verticalDelta);
    if (step.newEditingSlice) {
        // The rebuild is announced before the scroll to the slice, as in chooseEditingSlice.
        rebuildAfterSliceEdit();
        announce(Change::EditingSliceShown);
    }
    return step;
}

void changeSlicePitch(int i, int semitones) {
    editSlices("Change slice pitch", sliceControlGesture(i, "pitch"), [&] {
        updateSlicePitchTones(state, i, semitones);
        announce(Change::SliceSettings);
    });
}

void changeSliceSetting(int i, SliceParam name, double value) {
    // For the volume of slice 3 the gesture is "3 Change slice volume": another slice or another
    // parameter starts a new step.
    editSlices(sliceParamStepName(name), sliceControlGesture(i, sliceParamStepName(name)), [&] {
        updateSliceParam(state, i, name, value);
        announce(Change::SliceSettings);
    });
}

void changeSliceMode(int i, SliceMode mode) {
    // No gesture text is given, as a mode is picked in one act and not in a run of moves.
    editSlices("Change slice mode", {}, [&] {
        updateSliceMode(state, i, mode);
        announce(Change::SliceSettings);
    });
}

void changeSliceReverse(int i, bool reverse) {
    editSlices("Reverse slice", {}, [&] {
        updateSliceReverse(state, i, reverse);
        announce(Change::SliceSettings);
    });
}

void moveSliceEdgeSlider(int i, SliceParam edge, double seconds) {
    editSlices(sliceParamStepName(edge), sliceControlGesture(i, sliceParamStepName(edge)),
               [&] { updateSliceParam(state, i, edge, seconds); });
}

void releaseSliceEdgeSlider(int i, SliceParam edge, double seconds) {
    editSlices(sliceParamStepName(edge), sliceControlGesture(i, sliceParamStepName(edge)), [&] {
        updateSliceParam(state, i, edge, seconds);
        rebuildAfterSliceEdit();
    });
    // Ended only after the final value is stored under the same gesture as the moves, so that the
    // release belongs to their step and the next pull of the slider does not.
    endGesture();
}

void chooseEditingSlice(int i) {
    if (!chooseEditingSliceAt(state, i)) return;
    rebuildAfterSliceEdit();
    announce(Change::EditingSliceShown);
}

void toggleSliceHighlight(int i) {
    toggleHighlightAt(state, i);
    rebuildAfterSliceEdit();
}

void removeSlice(int i) {
    // Checked before the edit, so a position outside the list neither opens a step nor drops the
    // processed buffers.
    if (!sliceAt(state, i)) return;
    edit("Delete slice", [i] {
        removeSliceAt(state, i);
        rebuildAfterSlicesRemoved();
    });
}

}  // namespace norv
