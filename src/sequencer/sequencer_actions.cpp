/*
 * Carries out what the sequencer's controls ask by changing the shared state and announcing what
 * changed, from which the views redraw. Controls of the grid and the scene buttons wrap their
 * change in edit under a label; loadScene, queueScene and copyScene open no edit themselves.
 */
#include "sequencer/sequencer_actions.h"

#include "io/file_service.h"
#include "model/changes.h"
#include "model/history.h"
#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"

namespace norv {

void initSequencerGrid() {
    completePattern(state);
    announce(Change::Pattern);
}

// Does both halves at once. During a run the transport's host calls them apart: the scene becomes
// current as its first step is placed and is shown as that step sounds.
void loadScene(int sceneIdx) {
    makeSceneCurrent(state, sceneIdx);
    showCurrentScene();
}

void showCurrentScene() {
    announce(Change::Scene);
    announce(Change::Pattern);
}

void updateSceneButtons() { announce(Change::Scene); }

void queueScene(int sceneIdx) {
    switch (requestScene(state, sceneIdx)) {
    case SceneRequest::Ignored: return;
    // loadScene makes its own announcements, so none is added here.
    case SceneRequest::LoadNow: loadScene(sceneIdx); return;
    case SceneRequest::Queued: announce(Change::Scene); return;
    }
}

void copyScene(int sceneIdx) {
    if (copyCurrentSceneTo(state, sceneIdx)) announce(Change::Scene);
}

void pressSceneButton(int sceneIdx, bool copy) {
    edit(copy ? "Copy scene" : "Change scene", [&] {
        if (copy)
            copyScene(sceneIdx);
        else
            queueScene(sceneIdx);
    });
}

void startScenePlayback() {
    const std::vector<int> filled = filledScenes(state);
    if (filled.empty()) {
        alert("No filled scenes to play");
        return;
    }
    // The queue and index are set before the run starts. With scenes 1 and 3 filled, the queue is
    // {1, 3}, the index 0, and scene 1 is loaded. If a run already goes, startSequencer does
    // nothing and that run carries on with the loaded scene.
    state.scenePlaybackQueue = filled;
    state.scenePlaybackIndex = 0;
    loadScene(filled.front());
    startSequencer();
}

void clearSequencer() {
    // The question waits for its answer while the sequencer plays on: a cycle
    // end meanwhile may make another scene current. The answer is about the
    // scene that was current when Clear was pressed.
    const int scene = state.currentScene;
    if (!confirm("Clear all steps in current scene?")) return;
    // Stops only after a yes, so declining leaves the run untouched.
    if (state.isSequencerPlaying) stopSequencer();
    edit("Clear scene", [scene] {
        clearShownRows(state, scene);
        initSequencerGrid();
        updateSceneButtons();
    });
}

void changeStepCount(int steps) {
    edit("Change step count", [steps] {
        // The count is set first, because initSequencerGrid completes the pattern for the count it
        // finds.
        setStepCount(state, steps);
        initSequencerGrid();
    }, {EditScope::Scenes});
}

void changeTempo(std::string_view text) {
    edit("Change tempo", [text] { applyTempoText(state, text); }, {EditScope::Scenes});
}

void changeSwing(int percent) {
    edit("Change swing", [percent] { state.swingAmount = percent; }, {EditScope::None, "swing"});
}

void clickStep(int row, int step) {
    edit("Change step", [row, step] {
        cycleStep(state, row, step);
        announce(Change::Pattern);
    }, {EditScope::Scenes});
}

void clickMute(int row) {
    edit("Mute", [row] {
        toggleMute(state, row);
        announce(Change::Pattern);
    }, {EditScope::Scenes});
}

void clickSolo(int row) {
    edit("Solo", [row] {
        toggleSolo(state, row);
        announce(Change::Pattern);
    }, {EditScope::Scenes});
}

}  // namespace norv
