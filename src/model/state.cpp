/*
 * Defines the global record and the small lookups over it. Slices are found by record identity,
 * not by equal contents. The accessors for the current pattern and flags go through
 * currentSceneOf, so they follow currentScene as it stands at the call.
 */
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
    // The remainder of a negative int can be negative in C++, so n is added and the sum reduced
    // again: with 8 colours, -1 gives 7 and 9 gives 1.
    return State::colors[((position % n) + n) % n];
}

// at() throws std::out_of_range when currentScene lies outside the list.
Scene& currentSceneOf(Project& p) { return p.scenes.at(p.currentScene); }
const Scene& currentSceneOf(const Project& p) { return p.scenes.at(p.currentScene); }
// Hands out the scene's own pointer by reference: assigning to it swaps the map for that scene
// alone, while writing through it reaches the scenes that share the map.
std::shared_ptr<PatternMap>& currentPattern(Project& p) { return currentSceneOf(p).pattern; }
const std::shared_ptr<PatternMap>& currentPattern(const Project& p) { return currentSceneOf(p).pattern; }
std::shared_ptr<FlagMap>& currentMute(Project& p) { return currentSceneOf(p).mute; }
const std::shared_ptr<FlagMap>& currentMute(const Project& p) { return currentSceneOf(p).mute; }
std::shared_ptr<FlagMap>& currentSolo(Project& p) { return currentSceneOf(p).solo; }
const std::shared_ptr<FlagMap>& currentSolo(const Project& p) { return currentSceneOf(p).solo; }

void setTempo(Project& p, double bpm) { currentSceneOf(p).bpm = bpm; }

}  // namespace norv
