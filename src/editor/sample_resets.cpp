/*
 * Each function only assigns or empties fields of the State it is given and reports nothing, so
 * redrawing, stopping sound and any other follow-up is left to the caller.
 */
#include "editor/sample_resets.h"

#include <utility>

namespace norv {

void replaceSample(State& s, std::shared_ptr<engine::AudioBuffer> sample,
                   std::shared_ptr<WaveformCache> cache) {
    s.audioBuffer = std::move(sample);
    s.waveformCache = std::move(cache);
    s.slices.clear();
    s.sourceBpm.reset();  // a tempo of the sample that went
}

void removeSample(State& s) {
    s.audioBuffer.reset();
    s.slices.clear();
    s.selectedSlice.reset();
    s.sourceBpm.reset();
}

void clearSlices(State& s) {
    s.slices.clear();
    s.selectedSlice.reset();
}

void replaceSlices(State& s, std::vector<SliceRef> slices) { s.slices = std::move(slices); }

}  // namespace norv
