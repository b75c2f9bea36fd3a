#pragma once
// The sample's own tempo and the "Stretch to tempo" switch: changing them,
// and what the switch says it does.
#include <optional>
#include <string>

namespace norv {

// Stores the sample's own tempo (held by heldSourceBpm; none clears it) and
// announces the change.
void setSourceBpm(std::optional<double> bpm);
// Turns stretching to the tempo on or off and announces the change.
void setStretchToTempo(bool on);

// What slices do at the sequencer's tempo, as the switch's hint shows it:
// empty while the switch is off, otherwise the factor in use or why none is.
std::string stretchStatusText();

}  // namespace norv
