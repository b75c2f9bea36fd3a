#include "audio/master_volume.h"

#include <algorithm>

namespace norv {

namespace {
double heldValue = kStartMasterVolume;
}

double masterVolume() { return heldValue; }

void setMasterVolume(double value) { heldValue = std::clamp(value, 0.0, 1.0); }

}  // namespace norv
