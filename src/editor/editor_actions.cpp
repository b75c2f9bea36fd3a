#include "editor/editor_actions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/state.h"
#include "model/changes.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_info_text.h"
#include "effects/dsp/slice_effects.h"
#include "editor/sample_resets.h"
#include "editor/spectral_onsets.h"
#include "editor/transient_detection.h"
#include "editor/waveform_cache.h"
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
    snapSliceEdges(state, found);
    replaceSlices(state, std::move(found));
    rebuildAfterSlicesRemoved();
}

}  // namespace

void adoptImportedSample(std::shared_ptr<engine::AudioBuffer> sample, const std::string& fileName,
                         double windowWidth, std::shared_ptr<WaveformCache> cache) {
    if (!cache) cache = generateWaveformCache(*sample, kWaveformPixelsPerLevel, windowWidth);
    replaceSample(state, std::move(sample), std::move(cache));
    state.sampleFileName = fileName;
    state.sampleName = sampleDisplayName(QString::fromStdString(fileName)).toStdString();
    invalidateSliceEffectsCache();
    announce(Change::SampleReplaced);
}

void deleteSample() {
    removeSample(state);
    invalidateSliceEffectsCache();
    announce(Change::SampleReplaced);
}

void clearAllSlices() {
    clearSlices(state);
    rebuildAfterSlicesRemoved();
}

void detectTransients(double sensitivity) {
    if (!state.audioBuffer) return;
    const engine::AudioBuffer& sample = *state.audioBuffer;
    adoptDetectedSlices(
        findTransientSlices(sample.getChannelData(0), sample.length(), sample.sampleRate(), sensitivity));
}

void adoptSpectralOnsets(const std::shared_ptr<engine::AudioBuffer>& sample, const std::vector<double>& onsets) {
    if (!sample || state.audioBuffer != sample) return;
    adoptDetectedSlices(slicesFromOnsets(onsets, sample->duration()));
}

void sliceByGrid(GridDivision division, int count, bool fromEditingSlice) {
    if (!state.audioBuffer) return;
    const double duration = state.audioBuffer->duration();
    std::vector<double> edges;
    if (division == GridDivision::Count) {
        edges = countGridEdges(duration, std::clamp(count, kGridCountMin, kGridCountMax));
    } else {
        const bool fromEditing = fromEditingSlice && editingSlicePosition(state);
        const double origin = fromEditing ? state.selectedSliceForEditing->start : 0;
        edges = noteGridEdges(duration, origin, gridNoteSeconds(division, state.bpm));
    }
    replaceSlices(state, slicesBetween(snappedEdges(state, std::move(edges))));
    rebuildAfterSlicesRemoved();
}

void setSnapToZero(bool on) { state.snapToZero = on; }

void adoptTempo(double bpm) {
    setTempo(state, bpm);
    announce(Change::Pattern);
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
    if (step.newEditingSlice) {
        rebuildAfterSliceEdit();
        announce(Change::EditingSliceShown);
    }
    return step;
}

void changeSlicePitch(int i, int semitones) {
    updateSlicePitchTones(state, i, semitones);
    announce(Change::SliceSettings);
}

void changeSliceSetting(int i, SliceParam name, double value) {
    updateSliceParam(state, i, name, value);
    announce(Change::SliceSettings);
}

void changeSliceMode(int i, SliceMode mode) {
    updateSliceMode(state, i, mode);
    announce(Change::SliceSettings);
}

void changeSliceReverse(int i, bool reverse) {
    updateSliceReverse(state, i, reverse);
    announce(Change::SliceSettings);
}

void moveSliceEdgeSlider(int i, SliceParam edge, double seconds) { updateSliceParam(state, i, edge, seconds); }

void releaseSliceEdgeSlider(int i, SliceParam edge, double seconds) {
    updateSliceParam(state, i, edge, seconds);
    rebuildAfterSliceEdit();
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
    if (!sliceAt(state, i)) return;
    removeSliceAt(state, i);
    rebuildAfterSlicesRemoved();
}

}  // namespace norv
