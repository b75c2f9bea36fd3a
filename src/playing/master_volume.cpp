/*
 * Reads and changes the project's master volume, each change made inside a named edit.
 */
#include "playing/master_volume.h"

#include <algorithm>
#include <cmath>

#include "model/changes.h"
#include "model/history.h"
#include "model/state.h"

namespace norv {

double masterVolume() { return state.masterVolume; }

void setMasterVolume(double value) {
    // Infinity becomes 0 as well, not full volume.
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // An equal value makes no edit.
    if (clamped == state.masterVolume) return;
    edit("Change volume", [clamped] {
        state.masterVolume = clamped;
        announce(Change::MasterVolume);
    }, {EditScope::None, "master volume"});
}

}  // namespace norv
