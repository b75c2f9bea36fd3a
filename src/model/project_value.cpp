/*
 * Converts between the live record and a project value kept apart from it, and compares and
 * measures such values. Capturing flattens the pattern and flag maps into sequences and reuses
 * equal parts of a nearby earlier value, so successive values share memory. Restoring builds fresh
 * slices and maps, so later edits of the record can't reach a stored value.
 */
#include "model/project_value.h"

#include <algorithm>

namespace norv {
namespace {

// The pointer test comes first, so shared parts compare without a look inside; a null equals only
// another null.
template <typename T>
bool sameValue(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b) {
    return a == b || (a && b && *a == *b);
}

// Each row opens with a cell of step -1, so a row without steps survives the round trip. Row 3
// with a trigger at step 4 becomes {3, -1, Empty}, {3, 4, Trigger}.
FlatPattern flat(const PatternMap& pattern) {
    FlatPattern cells;
    for (const auto& [slice, row] : pattern) {
        cells.push_back({slice, -1, StepState::Empty});
        for (const auto& [step, state] : row) cells.push_back({slice, step, state});
    }
    return cells;
}
FlatFlags flat(const FlagMap& flags) { return {flags.begin(), flags.end()}; }

PatternMap unflat(const FlatPattern& cells) {
    PatternMap pattern;
    auto row = pattern.end();
    for (const PatternCell& cell : cells) {
        // The opening cell must precede its row's steps, because `row` is the end iterator until
        // one is seen. Cells arrive in key order, which makes the end a correct hint.
        if (cell.step < 0)
            row = pattern.emplace_hint(pattern.end(), cell.slice, StepRow{});
        else
            row->second.emplace_hint(row->second.end(), cell.step, cell.state);
    }
    return pattern;
}
FlagMap unflat(const FlatFlags& flags) { return {flags.begin(), flags.end()}; }

// The record's map laid flat as a shared constant: the one of `near` when equal.
template <typename Map>
auto shareOrCopy(const std::shared_ptr<Map>& live, const std::shared_ptr<const decltype(flat(Map{}))>* near) {
    using Flat = decltype(flat(Map{}));
    // A null map is captured as an empty one, so the result is never null and can be dereferenced
    // when measured or restored.
    Flat value = live ? flat(*live) : Flat{};
    if (near && *near && **near == value) return *near;
    return std::make_shared<const Flat>(std::move(value));
}

std::vector<std::shared_ptr<const Slice>> captureSlices(const State& s, const ProjectValue* near) {
    std::vector<std::shared_ptr<const Slice>> slices;
    slices.reserve(s.slices.size());
    for (std::size_t i = 0; i < s.slices.size(); ++i) {
        const Slice& live = *s.slices[i];
        // Sharing goes by position: when a slice is inserted in front, those behind it meet their
        // old neighbours here and are copied unless equal to them.
        if (near && i < near->slices.size() && *near->slices[i] == live)
            slices.push_back(near->slices[i]);
        else
            slices.push_back(std::make_shared<const Slice>(live));
    }
    return slices;
}

std::vector<SceneValue> captureScenes(const State& s, const ProjectValue* near) {
    std::vector<SceneValue> scenes;
    scenes.reserve(s.scenes.size());
    for (std::size_t i = 0; i < s.scenes.size(); ++i) {
        const Scene& live = s.scenes[i];
        const SceneValue* was = near && i < near->scenes.size() ? &near->scenes[i] : nullptr;
        scenes.push_back({shareOrCopy(live.pattern, was ? &was->pattern : nullptr),
                          shareOrCopy(live.mute, was ? &was->mute : nullptr),
                          shareOrCopy(live.solo, was ? &was->solo : nullptr), live.stepCount, live.bpm});
    }
    return scenes;
}

template <typename Flat>
std::size_t flatBytes(const Flat& cells) {
    return cells.capacity() * sizeof(typename Flat::value_type);
}

}  // namespace

bool SceneValue::operator==(const SceneValue& other) const {
    return sameValue(pattern, other.pattern) && sameValue(mute, other.mute) && sameValue(solo, other.solo) &&
           stepCount == other.stepCount && bpm == other.bpm;
}

// The sample is compared by pointer, not by its frames. The editing slice is left out, so choosing
// another one alone doesn't make two values differ.
bool ProjectValue::operator==(const ProjectValue& other) const {
    return sample == other.sample && peaks == other.peaks && sampleName == other.sampleName &&
           sampleFileName == other.sampleFileName &&
           std::equal(slices.begin(), slices.end(), other.slices.begin(), other.slices.end(), sameValue<Slice>) &&
           scenes == other.scenes && currentScene == other.currentScene && swingAmount == other.swingAmount &&
           effects == other.effects &&
           multiTempo == other.multiTempo && masterVolume == other.masterVolume;
}

// Counts a part only when `previous` doesn't hold the same pointer at the same index. The sample's
// frames are not included; the history adds those itself.
std::size_t bytesBeyond(const ProjectValue& value, const ProjectValue* previous) {
    std::size_t bytes = sizeof(value) + value.slices.capacity() * sizeof(value.slices[0]) +
                        value.scenes.capacity() * sizeof(SceneValue) +
                        value.multiTempo.capacity() * sizeof(MultiTempoSetting);
    for (std::size_t i = 0; i < value.slices.size(); ++i)
        if (!previous || i >= previous->slices.size() || previous->slices[i] != value.slices[i]) bytes += sizeof(Slice);
    for (std::size_t i = 0; i < value.scenes.size(); ++i) {
        const SceneValue& scene = value.scenes[i];
        const SceneValue* was = previous && i < previous->scenes.size() ? &previous->scenes[i] : nullptr;
        if (!was || was->pattern != scene.pattern) bytes += flatBytes(*scene.pattern);
        if (!was || was->mute != scene.mute) bytes += flatBytes(*scene.mute);
        if (!was || was->solo != scene.solo) bytes += flatBytes(*scene.solo);
    }
    return bytes;
}

// Slices or scenes outside `scope` are taken from `near` without a look at the record, so an edit
// must name everything it touches or its change is missed. Without `near`, both are captured
// whatever the scope.
ProjectValue captureProject(const State& s, const ProjectValue* near, EditScope scope) {
    ProjectValue v;
    v.sample = s.audioBuffer;
    v.peaks = s.waveformCache;
    v.sampleName = s.sampleName;
    v.sampleFileName = s.sampleFileName;
    v.slices = near && !touches(scope, EditScope::Slices) ? near->slices : captureSlices(s, near);
    v.scenes = near && !touches(scope, EditScope::Scenes) ? near->scenes : captureScenes(s, near);
    v.currentScene = s.currentScene;
    v.swingAmount = s.swingAmount;
    v.effects = s.effects;
    v.multiTempo.reserve(s.multiTempoSlices.size());
    for (const MultiTempoSlot& slot : s.multiTempoSlices) v.multiTempo.push_back({slot.sliceIdx, slot.bpm, slot.volume});
    v.masterVolume = s.masterVolume;
    v.editingSlice = slicePosition(s, s.selectedSliceForEditing);
    return v;
}

void restoreProject(State& s, const ProjectValue& value) {
    s.audioBuffer = value.sample;
    s.waveformCache = value.peaks;
    s.sampleName = value.sampleName;
    s.sampleFileName = value.sampleFileName;

    s.slices.clear();
    s.slices.reserve(value.slices.size());
    for (const auto& slice : value.slices) s.slices.push_back(std::make_shared<Slice>(*slice));
    // Looked up in the record, so the new slices must already be in place.
    s.selectedSliceForEditing = value.editingSlice ? sliceAt(s, *value.editingSlice) : nullptr;
    if (s.selectedSlice && !sliceAt(s, *s.selectedSlice)) s.selectedSlice.reset();
    // A drag under way refers to slices that were just replaced, so it is dropped.
    s.draggingSlice.reset();
    s.dragMode.reset();
    s.dragSliceRef.reset();
    slicePrevValues.clear();

    s.scenes.clear();
    for (const SceneValue& scene : value.scenes)
        s.scenes.push_back({std::make_shared<PatternMap>(unflat(*scene.pattern)),
                            std::make_shared<FlagMap>(unflat(*scene.mute)), std::make_shared<FlagMap>(unflat(*scene.solo)),
                            scene.stepCount, scene.bpm});
    s.currentScene = value.currentScene;
    s.swingAmount = value.swingAmount;
    s.effects = value.effects;

    // Resizing instead of rebuilding keeps isPlaying and nextNoteTime of the slots that remain, as
    // a project value doesn't carry them.
    s.multiTempoSlices.resize(value.multiTempo.size());
    for (std::size_t i = 0; i < value.multiTempo.size(); ++i) {
        MultiTempoSlot& slot = s.multiTempoSlices[i];
        slot.sliceIdx = value.multiTempo[i].sliceIdx;
        slot.bpm = value.multiTempo[i].bpm;
        slot.volume = value.multiTempo[i].volume;
    }
    s.masterVolume = value.masterVolume;
}

}  // namespace norv
