#pragma once
// The ways the slice list is emptied or replaced as a whole, as changes to the state
// record. Each touches only what it names: scenes, patterns, mute and solo,
// multi-tempo slots, slicePrevValues and every other entry keyed by slice
// position stay, and apply to whatever slice later stands at that position.
// The editing slice is never cleared; afterwards it matches no entry.
#include <memory>
#include <vector>

#include "model/state.h"

namespace norv {

// Import and recording: the new sample and its peak cache replace the old
// ones, the slice list is emptied and the sample's own tempo forgotten; the
// highlight stays.
void replaceSample(State& s, std::shared_ptr<engine::AudioBuffer> sample,
                   std::shared_ptr<WaveformCache> cache);

// Delete sample: no sample, no slices, no highlight, no tempo of its own. The peak cache stays
// (unused until the next sample brings its own).
void removeSample(State& s);

// Clear: no slices, no highlight; the sample stays.
void clearSlices(State& s);

// Detection: the found slices replace the list; the highlight stays.
void replaceSlices(State& s, std::vector<SliceRef> slices);

}  // namespace norv
