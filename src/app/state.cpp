/*
 * Defines the global record and the small functions that read it and tie it to its scenes. The
 * lookups answer an absent position with a default or an empty result and add no map entry; the
 * two scene functions use at(), which throws on a bad scene index.
 */
#include "app/state.h"

#include <algorithm>

namespace norv {

State state;
std::map<int, SliceBounds> slicePrevValues;

const char* stepStateName(StepState s) {
    switch (s) {
        case StepState::Trigger: return "trigger";
        case StepState::Flame: return "flame";
        case StepState::Empty: break;
    }
    return "empty";
}

// Case-sensitive; an unknown name gives no value, which keeps it distinct from "empty".
std::optional<StepState> stepStateFromName(const std::string& name) {
    if (name == "empty") return StepState::Empty;
    if (name == "trigger") return StepState::Trigger;
    if (name == "flame") return StepState::Flame;
    return std::nullopt;
}

// Compares handles, so another slice with equal values does not match.
std::optional<int> slicePosition(const State& s, const SliceRef& slice) {
    if (!slice) return std::nullopt;
    auto it = std::find(s.slices.begin(), s.slices.end(), slice);
    if (it == s.slices.end()) return std::nullopt;
    return static_cast<int>(it - s.slices.begin());
}

SliceRef sliceAt(const State& s, int position) {
    if (position < 0 || position >= static_cast<int>(s.slices.size())) return nullptr;
    return s.slices[position];
}

const std::string& sliceColor(int position) {
    const int n = static_cast<int>(State::colors.size());
    // The second modulo brings negative positions into range: with 8 colours, -1 becomes -1, then
    // 7.
    return State::colors[((position % n) + n) % n];
}

StepState stepAt(const PatternMap& pattern, int slicePos, int step) {
    auto row = pattern.find(slicePos);
    if (row == pattern.end()) return StepState::Empty;
    auto cell = row->second.find(step);
    return cell == row->second.end() ? StepState::Empty : cell->second;
}

bool flagAt(const FlagMap& flags, int slicePos) {
    auto it = flags.find(slicePos);
    return it != flags.end() && it->second;
}

// currentScene is not changed here, yet replaceCurrentPattern writes to that scene, so the caller
// must keep the two in step.
void aliasScene(State& s, int sceneIndex) {
    Scene& scene = s.scenes.at(sceneIndex);
    s.sequencerPattern = scene.pattern;
    s.sequencerMute = scene.mute;
    s.sequencerSolo = scene.solo;
    s.stepCount = scene.stepCount;
    s.bpm = scene.bpm;
}

void replaceCurrentPattern(State& s, PatternMap pattern) {
    // A fresh map is made, so any other holder of the old pointer keeps the former pattern.
    s.sequencerPattern = std::make_shared<PatternMap>(std::move(pattern));
    s.scenes.at(s.currentScene).pattern = s.sequencerPattern;
}

}  // namespace norv
