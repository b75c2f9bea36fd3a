/*
 * Passes what the user does on an entry's controls to the playing, editing and export code, naming
 * the slice by its position. Play, stop, export, mode and reverse run their own action first and
 * then go through clickSliceEntry, so they toggle the highlight too.
 */
#include "editor/slice_list/slice_list_handlers.h"

#include <cmath>

#include "playing/slice_playing.h"
#include "editor/editor_actions.h"
#include "io/slice_export.h"

namespace norv {

void clickSliceHeader(int i) { chooseEditingSlice(i); }

void clickSliceEntry(int i) { toggleSliceHighlight(i); }

void clickSlicePlay(int i) {
    playSlice(i);
    clickSliceEntry(i);
}

void clickSliceStop(int i) {
    stopSlice(i);
    clickSliceEntry(i);
}

void clickSliceExport(int i) {
    exportSlice(i);
    clickSliceEntry(i);
}

void clickSliceMode(int i, SliceMode mode) {
    changeSliceMode(i, mode);
    clickSliceEntry(i);
}

void clickSliceReverse(int i, bool reverse) {
    changeSliceReverse(i, reverse);
    clickSliceEntry(i);
}

// The voice is stopped while i still names this slice; after the removal a later slice may stand
// at i.
void deleteSlice(int i) {
    stopSlice(i);
    removeSlice(i);
}

// Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
void commitSlicePitch(int i, double semitones) { changeSlicePitch(i, static_cast<int>(std::lround(semitones))); }

void commitSliceSetting(int i, SliceParam name, double value) { changeSliceSetting(i, name, value); }

void moveSliceEdge(int i, SliceParam edge, double seconds) {
    moveSliceEdgeSlider(i, edge, seconds);
    updatePlayingSliceAudio(i);
}

void commitSliceEdge(int i, SliceParam edge, double seconds) {
    releaseSliceEdgeSlider(i, edge, seconds);
    updatePlayingSliceAudio(i);
}

}  // namespace norv
