#include "io/project_adoption.h"

#include <utility>

namespace norv {
namespace {

Scene sceneOf(SceneDocument stored) {
    Scene scene;
    scene.pattern = std::make_shared<PatternMap>(std::move(stored.pattern));
    scene.mute = std::make_shared<FlagMap>(std::move(stored.mute));
    scene.solo = std::make_shared<FlagMap>(std::move(stored.solo));
    scene.stepCount = stored.stepCount;
    scene.bpm = stored.bpm;
    return scene;
}

}  // namespace

void adoptLoadedProject(State& s, LoadedProject loaded) {
    ProjectDocument& document = loaded.document;
    std::vector<SliceRef> slices;
    slices.reserve(document.slices.size());
    for (const Slice& slice : document.slices) slices.push_back(std::make_shared<Slice>(slice));
    std::vector<MultiTempoSlot> slots = std::move(document.multiTempoSlices).value_or(std::vector<MultiTempoSlot>{});

    // The scenes are made whole before the record changes: the stored ones,
    // or the record's own (the same maps) when the document has none; the
    // current one takes the document's pattern and tempo.
    std::vector<Scene> scenes;
    if (document.scenes) {
        scenes.reserve(document.scenes->size());
        for (SceneDocument& stored : *document.scenes) scenes.push_back(sceneOf(std::move(stored)));
    } else {
        scenes = s.scenes;
    }
    const int current = document.currentScene.value_or(s.currentScene);
    Scene& shown = scenes.at(static_cast<std::size_t>(current));
    shown.pattern = std::make_shared<PatternMap>(std::move(document.sequencerPattern));
    shown.bpm = document.bpm;

    // From here on nothing can fail.
    s.audioBuffer = std::move(loaded.sample);
    s.sampleName = std::move(document.audioFileName);
    s.sampleFileName = s.sampleName;  // the tooltip shows the stored name too
    s.waveformCache = std::move(loaded.waveformCache);
    s.scenes = std::move(scenes);
    s.currentScene = current;
    // A running sequencer goes on from step 0 when the step count shrank under it.
    if (s.sequencerPosition >= currentSceneOf(s).stepCount) s.sequencerPosition = 0;
    s.swingAmount = document.swingAmount;
    s.slices = std::move(slices);
    if (document.effects) s.effects = *document.effects;
    s.multiTempoSlices = std::move(slots);
    s.sourceBpm = document.sourceBpm;
    s.stretchToTempo = document.stretchToTempo;
    if (document.masterVolume) s.masterVolume = *document.masterVolume;
}

}  // namespace norv
