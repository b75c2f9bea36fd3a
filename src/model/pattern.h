#pragma once
// Sequencer patterns and scenes. Every map is keyed by slice position; a
// missing entry reads as its default (an empty step, a flag that is off).
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace norv {

enum class StepState { Empty, Trigger, Flame };
const char* stepStateName(StepState s);  // "empty", "trigger", "flame"
std::optional<StepState> stepStateFromName(std::string_view name);

using StepRow = std::map<int, StepState>;   // step index -> state
using PatternMap = std::map<int, StepRow>;  // slice position -> row
using FlagMap = std::map<int, bool>;        // slice position -> flag

struct Scene {
    std::shared_ptr<PatternMap> pattern = std::make_shared<PatternMap>();
    std::shared_ptr<FlagMap> mute = std::make_shared<FlagMap>();
    std::shared_ptr<FlagMap> solo = std::make_shared<FlagMap>();
    int stepCount = 16;
    double bpm = 120;
};

StepState stepAt(const PatternMap& pattern, int slicePos, int step);
bool flagAt(const FlagMap& flags, int slicePos);

}  // namespace norv
