/*
 * Decides which scene is current, queued or next, changing the record alone. While playing,
 * requestScene stores a pending scene, sceneForNextCycle names what follows, and makeSceneCurrent
 * carries out the switch and clears the request.
 */
#include "sequencer/scenes/scenes.h"

#include <algorithm>
#include <memory>

#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv {

bool sceneFilled(const Scene& scene) {
    return std::any_of(scene.pattern->begin(), scene.pattern->end(), [](const auto& row) {
        return std::any_of(row.second.begin(), row.second.end(),
                           [](const auto& cell) { return cell.second != StepState::Empty; });
    });
}

std::vector<int> filledScenes(const State& s) {
    std::vector<int> filled;
    for (int i = 0; i < static_cast<int>(s.scenes.size()); ++i)
        if (sceneFilled(s.scenes[i])) filled.push_back(i);
    return filled;
}

void makeSceneCurrent(State& s, int sceneIdx) {
    // Comes first, because the step count and the pattern completed below are those of the current
    // scene.
    s.currentScene = sceneIdx;
    s.pendingScene.reset();
    // A scene made current mid-cycle (the chain started while playing) may
    // have fewer steps than the next one to play: go on from step 0.
    if (s.sequencerPosition >= currentSceneOf(s).stepCount) s.sequencerPosition = 0;
    completePattern(s);
}

SceneLook sceneLook(const State& s, int sceneIdx) {
    // The current scene wins over a pending mark on the same scene, and both win over whether it
    // is filled.
    if (sceneIdx == s.currentScene) return SceneLook::Current;
    if (s.pendingScene == sceneIdx) return SceneLook::Pending;
    return sceneFilled(s.scenes.at(sceneIdx)) ? SceneLook::Filled : SceneLook::Empty;
}

bool copyCurrentSceneTo(State& s, int target) {
    if (target == s.currentScene) return false;
    const Scene& source = s.scenes.at(s.currentScene);
    Scene& copy = s.scenes.at(target);
    // The maps are held by shared pointer, so they are duplicated; sharing them would make an edit
    // in one scene show up in the other.
    copy.pattern = std::make_shared<PatternMap>(*source.pattern);
    copy.mute = std::make_shared<FlagMap>(*source.mute);
    copy.solo = std::make_shared<FlagMap>(*source.solo);
    copy.stepCount = source.stepCount;
    copy.bpm = source.bpm;
    return true;
}

SceneRequest requestScene(State& s, int sceneIdx) {
    if (sceneIdx == s.currentScene) return SceneRequest::Ignored;
    if (!s.isSequencerPlaying) return SceneRequest::LoadNow;
    // A later request replaces an earlier one, as there is a single pending place.
    s.pendingScene = sceneIdx;
    return SceneRequest::Queued;
}

std::optional<int> sceneForNextCycle(State& s) {
    if (!s.scenePlaybackQueue.empty()) {
        const int length = static_cast<int>(s.scenePlaybackQueue.size());
        // Advances before reading and wraps: in a queue of 3, index 2 goes to 0. While the queue
        // has entries, a pending scene is not consulted.
        s.scenePlaybackIndex = (s.scenePlaybackIndex + 1) % length;
        return s.scenePlaybackQueue[s.scenePlaybackIndex];
    }
    return s.pendingScene;
}

}  // namespace norv
