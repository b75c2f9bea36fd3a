#pragma once
// What the editor's controls call: each operation changes the state record
// (`norv::state`) and then announces what changed, so the views that show it
// redraw themselves. Sound and the cursor stay with the caller, as each
// result says.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/double_tap.h"
#include "editor/grid_slicing.h"
#include "editor/slice_editing.h"
#include "editor/slice_params.h"

namespace norv {

// Import, once decoding has succeeded: the sample and its peak cache (`cache`
// when given, else built here at the window's current content width) replace
// the old ones, the slice list is
// emptied and the sample's shown name comes from `fileName`. Announces a new
// sample (panel, list, grid and waveform follow). One undoable step, named
// `stepName`.
void adoptImportedSample(std::shared_ptr<engine::AudioBuffer> sample, const std::string& fileName,
                         double windowWidth, std::shared_ptr<WaveformCache> cache = nullptr,
                         std::string_view stepName = "Import sample");

// Delete sample, after the user said yes. Announces the sample gone: the
// panel hides, list and grid are rebuilt, the waveform surface is cleared to
// transparent (keeping its size) and not drawn.
void deleteSample();

// Clear, after the user said yes: list, grid and waveform are rebuilt.
void clearAllSlices();

// Auto Detect with the slider's value; nothing at all without a sample.
void detectTransients(double sensitivity);

// The Spectral detector's onsets in `sample`, found off the window's thread:
// when it is still the sample, slices from each onset to the next replace
// the list as detection's do (snapped to zero crossings when chosen).
void adoptSpectralOnsets(const std::shared_ptr<engine::AudioBuffer>& sample, const std::vector<double>& onsets);

// Slice by Grid: the grid's slices replace the list as detection's do.
// `count` equal parts of the sample for GridDivision::Count, otherwise parts
// of that note length at the sequencer's tempo from the sample's start, or
// from the editing slice's start when `fromEditingSlice` and it is in the
// list. Nothing at all without a sample.
void sliceByGrid(GridDivision division, int count, bool fromEditingSlice);

// Snap to zero on or off: from now on every new or moved slice edge
// (detection, double tap, drag, Start and End sliders, grid) goes to the
// nearest zero crossing of channel 0 within 5 ms (zero_crossing.h).
void setSnapToZero(bool on);

// Guess tempo, once the user accepted the proposal: the current scene and the
// sequencer take the tempo (the tempo field shows it).
void adoptTempo(double bpm);

// A press on the waveform. SliceMade has rebuilt grid, list and waveform; the
// caller starts or stops the whole-sample preview for the buttons, and sets
// the "col-resize" cursor and suppresses the press's default on EdgeGrabbed.
WaveformPress pressWaveform(DoubleTapDetector& taps, double x, double y, double surfaceWidth, double nowMs,
                            bool primaryButton);

// Pointer movement anywhere while a drag may run: rebuilds list and waveform
// when it moved an edge. Returns the position whose sounding slice the caller
// restarts (updatePlayingSliceAudio).
std::optional<int> moveEdgeDrag(double x, double surfaceWidth, double nowMs);

// Pointer release or cancellation anywhere: ends any drag. Returns the
// position to restart once more; the caller sets the "crosshair" cursor.
std::optional<int> releaseEdgeDrag();

// The wheel anywhere in the window. When the editing slice moved, list and
// waveform are rebuilt and the waveform scrolls to it; when consumed, the
// caller suppresses scrolling.
WheelStep wheelEditingSlice(double verticalDelta);

// The slice list. Positions past the end of the list change nothing.

// Pitch (whole semitones), volume, pan, fades, mode and direction: stored,
// then the list is rebuilt. A sounding voice goes on as it started; the
// change is heard from the slice's next start.
void changeSlicePitch(int i, int semitones);
void changeSliceSetting(int i, SliceParam name, double value);
void changeSliceMode(int i, SliceMode mode);
void changeSliceReverse(int i, bool reverse);

// A Start or End slider moving: stored only (no rebuild); the caller restarts
// a sounding slice. Released: stored, list and waveform rebuilt; the caller
// restarts a sounding slice once more.
void moveSliceEdgeSlider(int i, SliceParam edge, double seconds);
void releaseSliceEdgeSlider(int i, SliceParam edge, double seconds);

// A header click: the editing slice becomes slice i and its entry folds or
// unfolds; list and waveform are rebuilt and the waveform scrolls to it.
void chooseEditingSlice(int i);

// A click elsewhere on an entry: the highlight toggles on i; list and
// waveform are rebuilt.
void toggleSliceHighlight(int i);

// Delete slice, once the caller has stopped its voice: the slice goes, the
// highlight with it; list, grid and waveform are rebuilt.
void removeSlice(int i);

}  // namespace norv
