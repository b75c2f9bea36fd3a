#pragma once
// Several hits of one slice placed ahead on a target's clock in one go (the
// hits of a flam). Each hit is a voice of its own that cuts the one before it
// at its own time, as a later start of the slice would when it comes, so all
// of them can be placed before the first sounds; the last hit is the slice's
// voice. The hits that have not begun can be silenced.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/engine/nodes/param_timeline.h"
#include "audio/voice_chain.h"

namespace norv {

class SoundTarget;
struct Voice;

class PlacedHits {
public:
    // Plays `sound` as slice `sliceIdx`'s voice at each of `times`
    // (ascending, seconds on the target's clock).
    void place(SoundTarget& target, int sliceIdx, const VoiceSound& sound, std::span<const double> times);
    // The hits that have not begun by now are never heard; the registry
    // forgets them. A hit that has begun plays on as if the hit after it had
    // never been placed, as the slice's voice.
    void silenceNotBegun(SoundTarget& target);

private:
    struct Hit {
        int slice;
        std::shared_ptr<Voice> voice;
        double start;
        // Where the next hit cuts this one, and the envelope and stop the cut
        // replaced there.
        std::optional<double> cutAt;
        std::vector<engine::ParamEvent> tail;
        std::optional<double> stop;
    };
    void restoreUncut(SoundTarget& target, const Hit& hit);

    std::vector<Hit> hits_;  // placed, not known to be over
};

}  // namespace norv
