/*
 * Writes the two stretch settings into the record, announcing each write so that followers can
 * catch up, and words the current stretch plan for the user.
 */
#include "stretch/stretch_settings.h"

#include <cstdio>

#include "model/changes.h"
#include "model/state.h"
#include "model/tempo_stretch.h"

namespace norv {

namespace {

std::string factorText(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    return text;
}

}  // namespace

// heldSourceBpm has the last word on what is stored. The announcement goes out even when the value
// stays the same.
void setSourceBpm(std::optional<double> bpm) {
    state.sourceBpm = bpm ? heldSourceBpm(*bpm) : std::nullopt;
    announce(Change::Stretch);
}

void setStretchToTempo(bool on) {
    state.stretchToTempo = on;
    announce(Change::Stretch);
}

// Judged at the current scene's tempo only. A ratio of 1.5 reads "Slices play x1.50 as long"; Off
// gives an empty text.
std::string stretchStatusText() {
    const StretchPlan plan = stretchPlan(state, currentSceneOf(state).bpm);
    switch (plan.use) {
        case StretchUse::Off: return {};
        case StretchUse::NoSourceTempo: return "Set the original tempo to stretch";
        case StretchUse::OutOfRange:
            return "Stretch x" + factorText(plan.ratio) + " is outside x" + factorText(kStretchRatioMin) + " to x" +
                   factorText(kStretchRatioMax) + ": slices play unstretched";
        case StretchUse::Unneeded: return "Same tempo: slices play as they are";
        case StretchUse::Stretched: return "Slices play x" + factorText(plan.ratio) + " as long";
    }
    return {};
}

}  // namespace norv
