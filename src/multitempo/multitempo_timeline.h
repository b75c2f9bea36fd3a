#pragma once
// The clock of the multi-tempo players, free of timers and of the audio
// graph: the caller reads the audio clock and hands it in, and gets back the
// hits to place. Every slot that is on loops its slice once per beat of its
// own tempo; hits fall at whole beats from an ideal time, never from the
// clock, so the lateness of a pass never reaches the rhythm.
#include <cstddef>
#include <optional>
#include <vector>

#include "model/multitempo_slot.h"

namespace norv {

inline constexpr double kMultiTempoLookahead = 0.1;   // seconds of audio time placed ahead
inline constexpr int kMultiTempoTickMs = 25;          // between two passes
inline constexpr double kMultiTempoStartDelay = 0.1;  // Play starts every slot this long ahead

inline constexpr int kMultiTempoMinBpm = 10;
inline constexpr int kMultiTempoMaxBpm = 300;

struct MultiTempoHit {
    int sliceIdx = 0;
    double volume = 1;  // 0 to 1: the slot's volume in place of the slice's own
    double when = 0;    // audio-clock seconds
    double bpm = 120;   // the slot's tempo
};

// Seconds per beat; a tempo outside 10 to 300 (or not a number, as a damaged
// project could bring) is held to that range, so no pass can spin.
double multiTempoBeat(double bpm);

// Play: every slot, on or off, starts its grid at `now` + the start delay, so
// all of them share one start. Returns that time.
double startMultiTempoSlots(std::vector<MultiTempoSlot>& slots, double now);

// One scheduling pass at audio time `now`, with `sliceCount` slices in the
// list. `placedUntil` is where the previous pass's look-ahead ended (none for
// the first pass after Play). For each slot in order that is on and has a
// slice at its position: a slot without a next time starts at `now`; the
// hits before now + the look-ahead are returned in order and the slot's next
// time advances by one beat (its tempo read now) after each.
//
// A pass that comes later than the look-ahead finds beats of slots in play
// that fell between the previous horizon and `now`: they are played at once
// (one hit at `now`, as several would only cut one another: one voice per
// slice), and the slot goes on with the next beat of its grid.
//
// A slot that comes back into play (switched on again, or its position given
// a slice again) may hold a next time from before the previous horizon. Its
// missed beats are not played: it rejoins its own grid of whole beats at the
// first beat at or after `now`, so it never fires a burst.
std::vector<MultiTempoHit> multiTempoPass(std::vector<MultiTempoSlot>& slots, std::size_t sliceCount, double now,
                                          std::optional<double> placedUntil);

}  // namespace norv
