#include "model/state.h"

#include <algorithm>

namespace norv {

State state;
std::map<int, SliceBounds> slicePrevValues;

const char* midiModeName(MidiMode mode) { return mode == MidiMode::Sampler ? "sampler" : "trigger"; }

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
    return State::colors[((position % n) + n) % n];
}

void aliasScene(State& s, int sceneIndex) {
    Scene& scene = s.scenes.at(sceneIndex);
    s.sequencerPattern = scene.pattern;
    s.sequencerMute = scene.mute;
    s.sequencerSolo = scene.solo;
    s.stepCount = scene.stepCount;
    s.bpm = scene.bpm;
}

void setTempo(State& s, double bpm) {
    s.bpm = bpm;
    s.scenes.at(s.currentScene).bpm = bpm;
}

void replaceCurrentPattern(State& s, PatternMap pattern) {
    s.sequencerPattern = std::make_shared<PatternMap>(std::move(pattern));
    s.scenes.at(s.currentScene).pattern = s.sequencerPattern;
}

}  // namespace norv
