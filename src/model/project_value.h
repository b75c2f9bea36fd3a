#pragma once
// The project as a value: a copy of everything a saved project holds, taken
// from the record and put back into it whole. The large parts are shared, not
// copied: the sample's frames and its peak cache always, and each slice and
// each scene map with the value it was taken next to when it did not change,
// so a copy of a project with thousands of slices costs a vector of pointers.
// Run-time state (voices, held keys, transport, drags, recorders) is not in it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/effects_settings.h"
#include "model/pattern.h"
#include "model/slice.h"
#include "model/state.h"

namespace norv {

// A pattern laid flat, row by row in slice order: a row's mark (step -1)
// and then its steps in order. Flat, a pattern of thousands of rows is
// taken and compared in one pass over one block of memory.
struct PatternCell {
    int slice = 0;
    int step = -1;
    StepState state = StepState::Empty;
    bool operator==(const PatternCell&) const = default;
};
using FlatPattern = std::vector<PatternCell>;
using FlatFlags = std::vector<std::pair<int, bool>>;

struct SceneValue {
    std::shared_ptr<const FlatPattern> pattern;
    std::shared_ptr<const FlatFlags> mute;
    std::shared_ptr<const FlatFlags> solo;
    int stepCount = 16;
    double bpm = 120;
    bool operator==(const SceneValue& other) const;
};

// A multi-tempo slot's settings; whether it plays and when it hits next are
// the players' own.
struct MultiTempoSetting {
    int sliceIdx = 0;
    double bpm = 120;
    double volume = 100;
    bool operator==(const MultiTempoSetting&) const = default;
};

struct ProjectValue {
    std::shared_ptr<engine::AudioBuffer> sample;
    std::shared_ptr<WaveformCache> peaks;
    std::string sampleName;
    std::string sampleFileName;
    std::vector<std::shared_ptr<const Slice>> slices;
    std::vector<SceneValue> scenes;
    int currentScene = 0;
    double swingAmount = 0;
    Effects effects;
    std::vector<MultiTempoSetting> multiTempo;
    double masterVolume = kStartMasterVolume;
    // Where the editing slice stood when the value was taken, so that putting
    // the value back chooses it again; a choice, not a part of the project:
    // values are compared without it.
    std::optional<int> editingSlice;

    bool operator==(const ProjectValue& other) const;
};

// The bytes `value` holds that `previous` (the value taken just before it, or
// none) does not share with it: slice records and scene maps are shared with
// the value taken before, position by position. The sample is not counted.
std::size_t bytesBeyond(const ProjectValue& value, const ProjectValue* previous);

// The parts of the record an edit may change; the others are shared with the
// value taken before it without being looked at.
enum class EditScope : std::uint8_t {
    None = 0,
    Slices = 1 << 0,
    Scenes = 1 << 1,
    All = Slices | Scenes,
};
inline bool touches(EditScope scope, EditScope part) {
    return (static_cast<std::uint8_t>(scope) & static_cast<std::uint8_t>(part)) != 0;
}

// The record's project as a value. Parts in `scope` that equal those of
// `near` share its records; parts outside it are taken from `near` as they are.
ProjectValue captureProject(const State& s, const ProjectValue* near = nullptr, EditScope scope = EditScope::All);

// Puts a value back into the record: new slice records and scene maps, the
// editing slice at the value's position and the highlight
// while its position exists; a drag under way ends. Announces nothing.
void restoreProject(State& s, const ProjectValue& value);

}  // namespace norv
