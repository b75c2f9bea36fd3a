#pragma once
// The bar rendered offline: one voice per hit, straight from the decoded
// sample, mixed into a single channel at the sample's rate. No Qt: it runs
// on whatever thread calls it.
#include <vector>

#include "sequencer/loop_bar.h"

namespace norv::engine {
class BaseAudioContext;
}

namespace norv {

// Places one hit of slice `sliceIdx` at `startTime` in the context: the whole
// sample (every channel) from the slice's start, at the slice's pitch ->
// gain envelope (volume x master volume, the slice's fades) -> stereo panner
// -> the context's destination. Envelope and stop are laid out on the slice's
// length in output time whatever the pitch; a loop-mode slice loops within
// its bounds but is stopped like a shot, so it sounds once. Nothing for a
// missing or disabled slice, or one that covers no time.
void playSliceOffline(engine::BaseAudioContext& context, const LoopSnapshot& snapshot, int sliceIdx,
                      double startTime);

// Renders the bar into one channel: every hit of loopHits, mixed down by the
// destination's channel rules. A hit that reaches past the bar is cut there.
// Throws what the engine throws (an unsupported sample rate, for one).
std::vector<float> renderLoop(const LoopSnapshot& snapshot);

}  // namespace norv
