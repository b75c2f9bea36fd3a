#pragma once
// What the controls of a slice-list entry do, by slice position. Each runs
// its action and then the rebuilds the refresh rule asks for; the buttons'
// clicks also count as clicks on the entry (all but Delete's).
#include <string>

#include "editor/slice_params.h"

namespace norv {

// The header: editing slice, fold or unfold, list and waveform rebuilt,
// waveform scrolled to the slice.
void clickSliceHeader(int i);
// Anywhere else on the entry: toggles the highlight.
void clickSliceEntry(int i);

void clickSlicePlay(int i);
void clickSliceStop(int i);
void clickSliceExport(int i);
void clickSliceMode(int i, SliceMode mode);
void clickSliceReverse(int i, bool reverse);

// Delete, without a question: the voice fades out, the slice goes, list,
// grid and waveform are rebuilt.
void deleteSlice(int i);

// Sliders. Pitch, volume, pan and fades store on commit and rebuild the
// list; Start and End store at every movement and restart a sounding slice,
// and on commit also rebuild list and waveform.
void commitSlicePitch(int i, double semitones);
void commitSliceSetting(int i, SliceParam name, double value);
void moveSliceEdge(int i, SliceParam edge, double seconds);
void commitSliceEdge(int i, SliceParam edge, double seconds);

}  // namespace norv
