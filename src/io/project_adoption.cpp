#include "io/project_adoption.h"

#include <utility>

namespace norv {

void adoptLoadedProject(State& s, LoadedProject loaded) {
    ProjectDocument& document = loaded.document;
    std::vector<SliceRef> slices;
    slices.reserve(document.slices.size());
    for (const Slice& slice : document.slices) slices.push_back(std::make_shared<Slice>(slice));
    std::vector<MultiTempoSlot> slots = std::move(document.multiTempoSlices).value_or(std::vector<MultiTempoSlot>{});

    // The one change that allocates comes first: when it fails, nothing has changed.
    replaceCurrentPattern(s, std::move(document.sequencerPattern));
    // From here on nothing can fail.
    s.audioBuffer = std::move(loaded.sample);
    s.sampleName = std::move(document.audioFileName);
    s.sampleFileName = s.sampleName;  // the tooltip shows the stored name too
    s.waveformCache = std::move(loaded.waveformCache);
    s.bpm = document.bpm;
    s.scenes[static_cast<std::size_t>(s.currentScene)].bpm = document.bpm;
    s.swingAmount = document.swingAmount;
    s.slices = std::move(slices);
    if (document.effects) s.effects = *document.effects;
    s.multiTempoSlices = std::move(slots);
    s.sourceBpm = document.sourceBpm;
    s.stretchToTempo = document.stretchToTempo;
}

}  // namespace norv
