#pragma once
// The effect chain: compressor -> overdrive -> decimator -> reverb. A stage runs
// only when its pedal is enabled and its mix is above 0; with the master bypass
// on, none runs. (The rack shows the pedals in another order; this one is fixed.)
#include <span>
#include <vector>

#include "model/state.h"

namespace norv {

// Runs the chain over samples in place. sampleRate times the reverb's echoes.
void runEffectChain(std::span<double> samples, const Effects& effects, double sampleRate);

// The chain with state.effects at the sample's rate, for exported audio. The
// bypass returns the input untouched. Needs a loaded sample; without one there is
// no rate to time the echoes and the input comes back untouched.
std::vector<double> applyEffects(std::vector<double> samples);

}  // namespace norv
