#pragma once
// One multi-tempo loop player's settings, for one slice position.
#include <optional>

namespace norv {

struct MultiTempoSlot {
    int sliceIdx = 0;
    double bpm = 120;     // hits per minute, 10 to 300
    double volume = 100;  // percent
    bool isPlaying = false;
    std::optional<double> nextNoteTime;  // audio-clock seconds of the next hit
};

}  // namespace norv
