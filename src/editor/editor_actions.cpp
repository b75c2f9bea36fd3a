#include "editor/editor_actions.h"

#include <utility>

#include "model/state.h"
#include "app/views.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_resets.h"
#include "editor/transient_detection.h"
#include "editor/waveform_cache.h"

namespace norv {

namespace {

// After the list was emptied or replaced, or a slice was added.
void rebuildAfterListChange() {
    updateSlicesList();
    initSequencerGrid();
    drawWaveform();
}

// After slices were edited in place, or the editing slice changed.
void rebuildAfterSliceEdit() {
    updateSlicesList();
    drawWaveform();
}

}  // namespace

void adoptImportedSample(std::shared_ptr<engine::AudioBuffer> sample, double windowWidth) {
    auto cache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, windowWidth);
    replaceSample(state, std::move(sample), std::move(cache));
    rebuildAfterListChange();
}

void deleteSample() {
    removeSample(state);
    updateSlicesList();
    initSequencerGrid();
}

void clearAllSlices() {
    clearSlices(state);
    rebuildAfterListChange();
}

void detectTransients(double sensitivity) {
    if (!state.audioBuffer) return;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    replaceSlices(state, findTransientSlices(sample.getChannelData(0), sample.length(), sample.sampleRate(),
                                             sensitivity));
    rebuildAfterListChange();
}

WaveformPress pressWaveform(DoubleTapDetector& taps, double x, double y, double surfaceWidth, double nowMs,
                            bool primaryButton) {
    const WaveformPress press = pressOnWaveform(state, taps, x, y, surfaceWidth, nowMs, primaryButton);
    if (press == WaveformPress::SliceMade) rebuildAfterListChange();
    return press;
}

std::optional<int> moveEdgeDrag(double x, double surfaceWidth, double nowMs) {
    const DragMove move = dragEdgeTo(state, x, surfaceWidth, nowMs);
    if (move.dragging) rebuildAfterSliceEdit();
    return move.restartPosition;
}

std::optional<int> releaseEdgeDrag() { return endEdgeDrag(state); }

WheelStep wheelEditingSlice(double verticalDelta) {
    const WheelStep step = stepEditingSlice(state, verticalDelta);
    if (step.newEditingSlice) rebuildAfterSliceEdit();
    return step;
}

void changeSlicePitch(int i, int semitones) {
    updateSlicePitchTones(state, i, semitones);
    updateSlicesList();
}

void changeSliceSetting(int i, SliceParam name, double value) {
    updateSliceParam(state, i, name, value);
    updateSlicesList();
}

void changeSliceMode(int i, SliceMode mode) {
    updateSliceMode(state, i, mode);
    updateSlicesList();
}

void moveSliceEdgeSlider(int i, SliceParam edge, double seconds) { updateSliceParam(state, i, edge, seconds); }

void releaseSliceEdgeSlider(int i, SliceParam edge, double seconds) {
    updateSliceParam(state, i, edge, seconds);
    rebuildAfterSliceEdit();
}

SliceRef chooseEditingSlice(int i) {
    SliceRef slice = chooseEditingSliceAt(state, i);
    if (slice) rebuildAfterSliceEdit();
    return slice;
}

void toggleSliceHighlight(int i) {
    toggleHighlightAt(state, i);
    rebuildAfterSliceEdit();
}

void removeSlice(int i) {
    if (!sliceAt(state, i)) return;
    removeSliceAt(state, i);
    rebuildAfterListChange();
}

}  // namespace norv
