/*
 * Turns slots with tempos of their own into timed hits. A slot's nextNoteTime is the only thing
 * carried from pass to pass: it holds the first beat not yet placed, so each pass goes on where
 * the last one ended.
 */
#include "multitempo/multitempo_timeline.h"

#include <algorithm>
#include <cmath>

namespace norv {

namespace {

constexpr double kStartBpm = 120;

double slotGain(double volumePercent) {
    // Infinity gives silence too, where the clamp alone would give full volume.
    if (!std::isfinite(volumePercent)) return 0;
    return std::clamp(volumePercent, 0.0, 100.0) / 100;
}

// Moves a next time that lies before `now` onto the first beat of its grid
// at or after `now`.
double rejoinGrid(double next, double beat, double now) {
    if (next >= now) return next;
    // With next 1.0, beat 0.5 and now 2.2, 2.4 beats are rounded up to 3, which gives 2.5.
    next += std::ceil((now - next) / beat) * beat;
    while (next < now) next += beat;  // a rounding short of `now`
    return next;
}

}  // namespace

double multiTempoBeat(double bpm) {
    if (!std::isfinite(bpm)) bpm = kStartBpm;
    return 60.0 / std::clamp(bpm, double{kMultiTempoMinBpm}, double{kMultiTempoMaxBpm});
}

double startMultiTempoSlots(std::vector<MultiTempoSlot>& slots, double now) {
    const double startAt = now + kMultiTempoStartDelay;
    for (MultiTempoSlot& slot : slots) slot.nextNoteTime = startAt;
    return startAt;
}

std::vector<MultiTempoHit> multiTempoPass(std::vector<MultiTempoSlot>& slots, std::size_t sliceCount, double now,
                                          std::optional<double> placedUntil) {
    std::vector<MultiTempoHit> hits;
    const double horizon = now + kMultiTempoLookahead;
    for (MultiTempoSlot& slot : slots) {
        if (!slot.isPlaying || slot.sliceIdx < 0 || static_cast<std::size_t>(slot.sliceIdx) >= sliceCount) continue;
        const double beat = multiTempoBeat(slot.bpm);
        const double gain = slotGain(slot.volume);
        double next = slot.nextNoteTime && std::isfinite(*slot.nextNoteTime) ? *slot.nextNoteTime : now;
        const bool late = next < now && placedUntil && next >= *placedUntil;
        next = rejoinGrid(next, beat, now);
        // When the grid lands exactly on `now`, the loop below places that beat, and a hit here
        // would double it.
        if (late && next > now) hits.push_back({slot.sliceIdx, gain, now, slot.bpm});
        // A beat exactly on the horizon is left to the next pass, which is why `late` counts next
        // == placedUntil as not yet placed.
        for (; next < horizon; next += beat) hits.push_back({slot.sliceIdx, gain, next, slot.bpm});
        slot.nextNoteTime = next;
    }
    return hits;
}

}  // namespace norv
