#pragma once
// The effect chain: compressor -> overdrive -> decimator -> reverb. A stage runs
// only when its pedal is enabled and its mix is above 0; with the master bypass
// on, none runs. (The rack shows the pedals in another order; this one is fixed.)
#include <span>
#include <vector>

#include "model/effects_settings.h"

namespace norv {

// Runs the chain over samples in place. sampleRate times the reverb's echoes.
void runEffectChain(std::span<double> samples, const Effects& effects, double sampleRate);

// The chain over a copy of samples, as exported audio hears it. The bypass
// returns the input untouched.
std::vector<double> applyEffects(std::vector<double> samples, const Effects& effects, double sampleRate);

}  // namespace norv
