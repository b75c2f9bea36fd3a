// The eight scenes over the record: filled scenes, loading, queueing, copying,
// the button looks and the scene chosen at a cycle end.
#include <gtest/gtest.h>

#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer_fixture.h"

namespace norv::test {
namespace {

// Every test gets a fresh record with two slices and scene 0 current, so rows 0 and 1 have a slice
// and the rows from 2 up have none.
class ScenesTest : public ::testing::Test {
protected:
    State s = recordWithSlices(2);
};

TEST_F(ScenesTest, AnyStepNotEmptyFillsAScene) {
    Scene& scene = s.scenes[2];
    EXPECT_FALSE(sceneFilled(scene));
    (*scene.pattern)[0][3] = StepState::Empty;
    EXPECT_FALSE(sceneFilled(scene));

    // Counted wherever it lies: beyond the step count, on a muted row, on a
    // position without a slice.
    for (auto [row, step] : {std::pair{0, 20}, std::pair{6, 0}, std::pair{40, 1}}) {
        // A new scene for each position, so that only the one step set below can make it filled.
        Scene lone;
        lone.stepCount = 8;
        (*lone.mute)[6] = true;
        (*lone.pattern)[row][step] = StepState::Flame;
        EXPECT_TRUE(sceneFilled(lone)) << "row " << row << " step " << step;
    }
    (*s.scenes[5].pattern)[1][1] = StepState::Trigger;
    (*s.scenes[3].pattern)[0][0] = StepState::Flame;
    // The result holds scene indices in ascending order: scene 5 was filled before scene 3, yet 3
    // comes first.
    EXPECT_EQ(filledScenes(s), (std::vector<int>{3, 5}));
}

TEST_F(ScenesTest, MakingASceneCurrentSharesItsMapsCopiesItsValuesAndCompletesIt) {
    s.scenes[2].stepCount = 12;
    s.scenes[2].bpm = 90;
    s.pendingScene = 2;
    makeSceneCurrent(s, 2);

    EXPECT_EQ(s.currentScene, 2);
    EXPECT_EQ(s.pendingScene, std::nullopt);
    EXPECT_EQ(currentPattern(s), s.scenes[2].pattern);
    EXPECT_EQ(currentMute(s), s.scenes[2].mute);
    EXPECT_EQ(currentSolo(s), s.scenes[2].solo);
    EXPECT_EQ(currentSceneOf(s).stepCount, 12);
    EXPECT_EQ(currentSceneOf(s).bpm, 90);
    // Nothing wrote to row 1 of this scene before the switch. It exists now, with one entry for
    // each of the 12 steps, because making the scene current adds the missing rows; without that,
    // at(1) would throw.
    EXPECT_EQ(s.scenes[2].pattern->at(1).size(), 12u);
}

TEST_F(ScenesTest, MakingASceneCurrentKeepsTheNextStepOnlyWithinItsStepCount) {
    s.scenes[1].stepCount = 8;
    // With 8 steps the valid positions are 0 to 7, so 7 is the last one that survives the switch,
    // while 20 falls back to 0.
    s.sequencerPosition = 7;
    makeSceneCurrent(s, 1);
    EXPECT_EQ(s.sequencerPosition, 7);
    s.sequencerPosition = 20;
    makeSceneCurrent(s, 1);
    EXPECT_EQ(s.sequencerPosition, 0);
}

TEST_F(ScenesTest, TheCurrentMapsAndValuesAreTheScenesOwnAcrossASwitch) {
    auto replaced = std::make_shared<PatternMap>();
    // This replaces the map pointer itself, not the steps in it. The pointer must land in scene 0,
    // where it is found again after the switch to scene 1 and back.
    currentPattern(s) = replaced;
    setStepCount(s, 24);
    setTempo(s, 77);
    makeSceneCurrent(s, 1);
    EXPECT_EQ(currentPattern(s), s.scenes[1].pattern);
    makeSceneCurrent(s, 0);
    EXPECT_EQ(s.scenes[0].pattern, replaced);
    EXPECT_EQ(s.scenes[0].stepCount, 24);
    EXPECT_EQ(s.scenes[0].bpm, 77);
}

TEST_F(ScenesTest, ACopyIsIndependentOfTheCurrentScene) {
    (*currentPattern(s))[0][0] = StepState::Trigger;
    (*currentMute(s))[1] = true;
    setStepCount(s, 20);
    applyTempoText(s, "95");
    (*s.scenes[3].pattern)[1][5] = StepState::Flame;

    ASSERT_TRUE(copyCurrentSceneTo(s, 3));
    (*currentPattern(s))[0][0] = StepState::Flame;
    (*currentMute(s))[1] = false;

    // The two edits just above came after the copy, so if the scenes shared their maps, the copy
    // would show Flame and an unmuted row 1 here.
    const Scene& copy = s.scenes[3];
    EXPECT_EQ(stepAt(*copy.pattern, 0, 0), StepState::Trigger);
    EXPECT_EQ(stepAt(*copy.pattern, 1, 5), StepState::Empty) << "what the target held is gone";
    EXPECT_TRUE(flagAt(*copy.mute, 1));
    EXPECT_EQ(copy.stepCount, 20);
    EXPECT_EQ(copy.bpm, 95);
    EXPECT_EQ(s.currentScene, 0);
}

TEST_F(ScenesTest, CopyingOntoTheCurrentSceneDoesNothing) {
    const auto pattern = currentPattern(s);
    EXPECT_FALSE(copyCurrentSceneTo(s, 0));
    // The pointers are compared, not the steps: the scene must not even get an equal map of its
    // own.
    EXPECT_EQ(s.scenes[0].pattern, pattern);
}

TEST_F(ScenesTest, ButtonLooksTakeTheFirstCaseThatApplies) {
    (*s.scenes[0].pattern)[0][0] = StepState::Trigger;
    (*s.scenes[1].pattern)[0][0] = StepState::Trigger;
    (*s.scenes[2].pattern)[0][0] = StepState::Trigger;
    // Scene 0 is now both current and filled, and scene 1 both pending and filled, so the checks
    // show the precedence: current, then pending, then filled, then empty.
    s.pendingScene = 1;
    EXPECT_EQ(sceneLook(s, 0), SceneLook::Current);
    EXPECT_EQ(sceneLook(s, 1), SceneLook::Pending);
    EXPECT_EQ(sceneLook(s, 2), SceneLook::Filled);
    EXPECT_EQ(sceneLook(s, 3), SceneLook::Empty);
}

TEST_F(ScenesTest, ARequestLoadsAtOnceWhenStoppedAndQueuesWhilePlaying) {
    EXPECT_EQ(requestScene(s, 0), SceneRequest::Ignored);
    // The return value only tells the caller to load the scene; the record still has scene 0
    // current, which is why the last request for scene 0 below is ignored as well.
    EXPECT_EQ(requestScene(s, 2), SceneRequest::LoadNow);
    EXPECT_EQ(s.pendingScene, std::nullopt);

    s.isSequencerPlaying = true;
    EXPECT_EQ(requestScene(s, 1), SceneRequest::Queued);
    EXPECT_EQ(requestScene(s, 4), SceneRequest::Queued);
    EXPECT_EQ(s.pendingScene, 4) << "a later request replaces the queued scene";
    EXPECT_EQ(requestScene(s, 0), SceneRequest::Ignored);
    EXPECT_EQ(s.pendingScene, 4) << "a queued change is not withdrawn";
}

TEST_F(ScenesTest, AtACycleEndTheChainWinsOverTheQueuedSceneAndWraps) {
    EXPECT_EQ(sceneForNextCycle(s), std::nullopt);
    s.pendingScene = 6;
    EXPECT_EQ(sceneForNextCycle(s), 6);

    s.scenePlaybackQueue = {1, 4, 5};
    // The index names the entry now playing, and each call moves it on before choosing. From index
    // 0 it goes to 1, 2, 0 and 1, which gives scenes 4, 5, 1 and 4. Scene 6 stays queued
    // throughout and is not chosen while the chain has entries.
    s.scenePlaybackIndex = 0;
    std::vector<int> chosen;
    for (int i = 0; i < 4; ++i) chosen.push_back(*sceneForNextCycle(s));
    EXPECT_EQ(chosen, (std::vector<int>{4, 5, 1, 4}));

    s.scenePlaybackQueue = {3};
    s.scenePlaybackIndex = 0;
    EXPECT_EQ(sceneForNextCycle(s), 3) << "a chain of one scene reloads it every cycle";
}

}  // namespace
}  // namespace norv::test
