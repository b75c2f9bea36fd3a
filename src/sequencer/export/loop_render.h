#pragma once
// The bar rendered offline: one voice per hit, straight from the decoded
// sample, mixed into a single channel at the sample's rate. No Qt: it runs
// on whatever thread calls it.
#include <vector>

#include "sequencer/export/loop_bar.h"

namespace norv {

// Renders the bar into an offline context of one channel at the sample's
// rate: every hit of loopHits as a voice of its own (player -> gain envelope)
// into its slice's stereo panner, whose two channels the destination mixes
// down by its channel rules; a reversed slice plays its frames of every
// channel last to first. A hit that reaches past the bar is cut there.
// Throws what the engine throws (an unsupported sample rate, for one).
std::vector<float> renderLoop(const LoopSnapshot& snapshot);

}  // namespace norv
