#pragma once
// The gain envelope every played slice is shaped by, live or rendered: the
// slice's fades, laid out on how long its material lasts at the rate it is
// played at. No Qt.
#include "model/slice.h"

namespace norv::engine {
class AudioParam;
}

namespace norv {

// A slice's fades in seconds (a fadeIn of 0 reads as 1 ms, a fadeOut of 0 as 50 ms).
double fadeInSeconds(const Slice& slice);
double fadeOutSeconds(const Slice& slice);

// Output seconds that `contentSeconds` of material last played at
// `playbackRate`: half as long an octave up, twice as long an octave down.
double pitchedLength(double contentSeconds, double playbackRate);

struct VoiceEnvelope {
    double level = 0;    // the peak
    double fadeIn = 0;   // seconds
    double fadeOut = 0;  // seconds
};

// 0 at `start`, rising linearly to the level over the fade-in.
void scheduleRise(engine::AudioParam& gain, double start, const VoiceEnvelope& envelope);

// The end of a sound that plays once for `soundLength` output seconds from
// `start`: the level held from the start of the fade-out, falling linearly to
// 0 at start + soundLength. A fade-out longer than the sound would begin
// before it, where the hold changes nothing: the rise then runs straight into
// the fall. Returns start + soundLength.
double scheduleFall(engine::AudioParam& gain, double start, double soundLength, const VoiceEnvelope& envelope);

}  // namespace norv
