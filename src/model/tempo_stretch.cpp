/*
 * Decides whether a slice is stretched to the playing tempo and by what factor. stretchPlan makes
 * the decision and stretchRatio reduces it to a factor or none, so the two agree. No state is kept
 * between calls.
 */
#include "model/tempo_stretch.h"

#include <algorithm>
#include <cmath>

#include "model/state.h"

namespace norv {

StretchPlan stretchPlan(const Project& project, double playingBpm) {
    if (!project.stretchToTempo) return {StretchUse::Off};
    if (!project.sourceBpm) return {StretchUse::NoSourceTempo};
    const double ratio = *project.sourceBpm / playingBpm;
    // A playing tempo of 0 gives a ratio that is not finite, caught here; 120 / 100 = 1.2 passes.
    if (!std::isfinite(ratio) || ratio < kStretchRatioMin || ratio > kStretchRatioMax)
        return {StretchUse::OutOfRange, ratio};
    if (ratio == 1) return {StretchUse::Unneeded, ratio};
    return {StretchUse::Stretched, ratio};
}

std::optional<double> stretchRatio(const Project& project, double playingBpm) {
    const StretchPlan plan = stretchPlan(project, playingBpm);
    if (plan.use != StretchUse::Stretched) return std::nullopt;
    return plan.ratio;
}

std::optional<double> heldSourceBpm(double bpm) {
    if (!std::isfinite(bpm)) return std::nullopt;
    // Clamped first, then rounded in tenths: 120.26 becomes 1202.6, 1203 and 120.3, while 20
    // becomes 40.
    return std::round(std::clamp(bpm, kSourceBpmMin, kSourceBpmMax) * 10) / 10;
}

}  // namespace norv
