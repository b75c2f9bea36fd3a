/*
 * Sends a list of samples through the effect stages, each one rewriting what the stage before it
 * left. runEffectChain works in the caller's memory, while applyEffects runs it on a vector of its
 * own.
 */
#include "audio/effects/effect_chain.h"

#include "audio/effects/effect_stages.h"

namespace norv {

namespace {

// ChainInBlocks picks its stages by the same test; change both together or their outputs part.
template <typename Settings>
bool stageRuns(const Settings& pedal) {
    return pedal.enabled && pedal.mix > 0;
}

}  // namespace

void runEffectChain(std::span<double> samples, const Effects& effects, double sampleRate) {
    if (effects.bypass) return;
    if (stageRuns(effects.compressor))
        applyCompressorInPlace(samples, effects.compressor.ratio, effects.compressor.mix);
    if (stageRuns(effects.overdrive))
        applyOverdriveInPlace(samples, effects.overdrive.drive, effects.overdrive.mix);
    if (stageRuns(effects.decimator))
        applyDecimatorInPlace(samples, effects.decimator.bits, effects.decimator.mix);
    if (stageRuns(effects.reverb))
        applyReverbInPlace(samples, effects.reverb.mode, effects.reverb.mix, sampleRate);
}

std::vector<double> applyEffects(std::vector<double> samples, const Effects& effects, double sampleRate) {
    // A caller that moves its vector in saves the copy.
    runEffectChain(samples, effects, sampleRate);
    return samples;
}

}  // namespace norv
