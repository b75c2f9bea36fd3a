// The names the modes and states are written with in projects and shown with.
#include "model/effects_settings.h"
#include "model/pattern.h"
#include "model/slice.h"
#include "model/waveform_peaks.h"

namespace norv {

const char* sliceModeName(SliceMode mode) { return mode == SliceMode::Loop ? "loop" : "shot"; }

// The match is exact and case-sensitive; an unknown name gives nullopt, so the caller decides what
// to fall back on.
std::optional<SliceMode> sliceModeFromName(std::string_view name) {
    if (name == "shot") return SliceMode::Shot;
    if (name == "loop") return SliceMode::Loop;
    return std::nullopt;
}

const char* reverbModeName(ReverbMode mode) { return mode == ReverbMode::Long ? "long" : "short"; }

std::optional<ReverbMode> reverbModeFromName(std::string_view name) {
    if (name == "short") return ReverbMode::Short;
    if (name == "long") return ReverbMode::Long;
    return std::nullopt;
}

// Empty leaves the switch and shares the last return with any value outside the enum, so the
// result is never null.
const char* stepStateName(StepState s) {
    switch (s) {
        case StepState::Trigger: return "trigger";
        case StepState::Flame: return "flame";
        case StepState::Empty: break;
    }
    return "empty";
}

std::optional<StepState> stepStateFromName(std::string_view name) {
    if (name == "empty") return StepState::Empty;
    if (name == "trigger") return StepState::Trigger;
    if (name == "flame") return StepState::Flame;
    return std::nullopt;
}

// The number is appended as it comes, without a range check: level 2 gives "zoom2".
std::string waveformLevelName(int level) { return "zoom" + std::to_string(level); }

}  // namespace norv
