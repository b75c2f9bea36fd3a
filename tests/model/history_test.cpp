// The edit history on the record alone: its bounds, its gestures and what
// its steps share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "model/history.h"
#include "model/state.h"

namespace norv::test {
namespace {

// Runs the history on the global record with a clock the test moves by hand, a log kept in memory
// and a plain byte count for samples.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = State{};
        HistoryHooks hooks;
        hooks.nowMs = [this] { return nowMs; };
        hooks.log = [this](const std::string& line) { logged.push_back(line); };
        hooks.sampleBytes = [](const engine::AudioBuffer& s) { return s.numberOfChannels() * s.length() * sizeof(float); };
        setHistoryHooks(std::move(hooks));
        keepHistoryOf(state);
    }
    // The hooks go first because their lambdas hold this fixture's address, which is no longer
    // valid once the test is over.
    void TearDown() override {
        setHistoryHooks({});
        keepHistoryOf(state);
        state = State{};
    }

    // Appends straight to the record, outside edit(), so the new slices add no step of their own.
    void giveSlices(int count) {
        for (int i = 0; i < count; ++i) state.slices.push_back(std::make_shared<Slice>(Slice{i * 0.01, i * 0.01 + 0.01}));
    }
    // An empty gesture leaves the edit a step of its own; edits that share a gesture name can
    // merge.
    void setVolume(int slice, double volume, std::string_view gesture = {}) {
        edit("Change slice volume", [&] { state.slices[slice]->volume = volume; }, {EditScope::Slices, gesture});
    }
    static std::shared_ptr<engine::AudioBuffer> sample() { return engine::AudioBuffer::create(1, 4800, 48000); }

    // Stands still unless a test advances it, so bursts do not depend on how fast the test runs.
    double nowMs = 0;
    std::vector<std::string> logged;
};

TEST_F(HistoryTest, KeepsTheLatestFiveHundredStepsAndSaysSoInTheLog) {
    giveSlices(4);
    // Each volume differs from the one before, so all 600 edits are steps and the first 100 fall
    // out of the history.
    for (int i = 1; i <= 600; ++i) setVolume(i % 4, i / 1000.0);
    EXPECT_EQ(undoStepCount(), kHistoryMaxSteps);
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("dropped"), std::string::npos) << logged.front();
    EXPECT_LT(logged.size(), 10u) << "one line per hundred drops, not one per step";
    while (undo()) {
    }
    // Back to the project after the 100th edit: the 101st set slice 1, last set by the 97th.
    EXPECT_DOUBLE_EQ(state.slices[0]->volume, 0.1);
    EXPECT_DOUBLE_EQ(state.slices[1]->volume, 0.097);
}

TEST_F(HistoryTest, HoldsAtMostTwoSamplesBesidesTheCurrentOneDroppingTheOldestFirst) {
    std::vector<std::shared_ptr<engine::AudioBuffer>> samples;
    for (int i = 0; i < 5; ++i) {
        samples.push_back(sample());
        edit("Import sample", [&] { state.audioBuffer = samples.back(); });
        giveSlices(1);
        edit("Change", [&] { state.slices.back()->pan = 0.5; });
    }
    int undone = 0;
    while (undo()) ++undone;
    // Samples 3 and 2 are kept besides the current 4. Undoing the import of sample 2 would need
    // sample 1, so undo stops with sample 2 in place, five steps back.
    EXPECT_EQ(state.audioBuffer, samples[2]) << "the two samples before the current one are kept";
    EXPECT_GT(undone, 4);
    // The vector in this test holds one reference itself, so a count of 1 means the history holds
    // none.
    EXPECT_LE(samples[0].use_count(), 1) << "the oldest sample's memory is given back";
}

TEST_F(HistoryTest, EditsOfOneGestureMergeWhileTheBurstLasts) {
    giveSlices(2);
    setVolume(0, 0.9, "volume 0");
    nowMs += 300;
    setVolume(0, 0.8, "volume 0");
    // One millisecond past the burst makes 0.7 a new step although the gesture name is the same.
    // The steps are then 0.9 with 0.8, 0.7, 0.5 with 0.4, and 0.3 after endGesture().
    nowMs += kGestureBurstMs + 1;
    setVolume(0, 0.7, "volume 0");
    setVolume(1, 0.5, "volume 1");
    setVolume(1, 0.4, "volume 1");
    endGesture();
    setVolume(1, 0.3, "volume 1");
    EXPECT_EQ(undoStepCount(), 4);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[1]->volume, 0.4);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[1]->volume, 1);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[0]->volume, 0.8);
    undo();
    EXPECT_DOUBLE_EQ(state.slices[0]->volume, 1);
}

TEST_F(HistoryTest, AnEditThatChangesNothingIsNoStep) {
    giveSlices(1);
    edit("Nothing", [] {});
    // A new slice already has volume 1, so this edit leaves the record as it was.
    setVolume(0, 1);
    EXPECT_EQ(undoStepCount(), 0);
    EXPECT_FALSE(hasUnsavedChanges());
}

TEST_F(HistoryTest, StepsShareWhatTheyDidNotChange) {
    giveSlices(2000);
    state.audioBuffer = engine::AudioBuffer::create(2, 48000 * 60, 48000);
    // Slices and sample were set without edit(), so the history is restarted here and the steps
    // are measured from the filled record.
    clearHistory();
    for (int i = 0; i < kHistoryMaxSteps; ++i) setVolume(i % 2000, 0.5);
    // The sample is 2 * 2880000 * 4 = 23040000 bytes and the ceiling is 52428800, so counting it
    // for three steps would already exceed it.
    EXPECT_LT(historyBytes(), std::size_t{50} << 20);
    EXPECT_GE(historyBytes(), std::size_t{2} * 48000 * 60 * sizeof(float)) << "the sample counts once";
}

TEST_F(HistoryTest, UndoPutsTheEditingSliceBackByPositionAndEndsADrag) {
    giveSlices(3);
    state.selectedSliceForEditing = state.slices[1];
    state.selectedSlice = 2;
    edit("Delete slice", [] { state.slices.pop_back(); });
    // The drag begins after the edit, and undo has to end it because the slice it refers to
    // belongs to the list being replaced.
    state.dragSliceRef = state.slices[0];
    state.draggingSlice = 0;
    undo();
    ASSERT_EQ(state.slices.size(), 3u);
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[1]);
    EXPECT_EQ(state.selectedSlice, 2);
    EXPECT_FALSE(state.draggingSlice);
    EXPECT_EQ(state.dragSliceRef, nullptr);

    // The editing slice deleted and the deletion undone: it is the editing slice again.
    state.selectedSliceForEditing = state.slices[2];
    edit("Delete slice", [] { state.slices.pop_back(); });
    // The pointer still names the deleted slice, which has no position in the list until undo
    // brings it back.
    EXPECT_EQ(slicePosition(state, state.selectedSliceForEditing), std::nullopt);
    undo();
    EXPECT_EQ(state.selectedSliceForEditing, state.slices[2]);
}

TEST_F(HistoryTest, UndoOfASceneChangeShowsThatScenesPatternAndFlagsAgain) {
    state.slices.push_back(std::make_shared<Slice>());
    state.slices.push_back(std::make_shared<Slice>());
    (*state.scenes[2].pattern)[1][5] = StepState::Flame;
    edit("Change step", [] {
        (*currentPattern(state))[0][3] = StepState::Trigger;
        (*currentMute(state))[1] = true;
        (*currentSolo(state))[0] = true;
    }, {EditScope::Scenes});
    // A step of its own, so the first undo returns to scene 0 with its edited pattern and flags
    // still in place.
    edit("Change scene", [] { state.currentScene = 2; });
    ASSERT_EQ(stepAt(*currentPattern(state), 1, 5), StepState::Flame);
    ASSERT_FALSE(flagAt(*currentMute(state), 1));

    undo();
    EXPECT_EQ(state.currentScene, 0);
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 3), StepState::Trigger);
    EXPECT_EQ(stepAt(*currentPattern(state), 1, 5), StepState::Empty);
    EXPECT_TRUE(flagAt(*currentMute(state), 1));
    EXPECT_TRUE(flagAt(*currentSolo(state), 0));
    redo();
    EXPECT_EQ(stepAt(*currentPattern(state), 1, 5), StepState::Flame);
    EXPECT_FALSE(flagAt(*currentSolo(state), 0));
    // The first undo takes back the scene change just redone, the second the step and both flags
    // set in scene 0.
    undo();
    undo();
    EXPECT_EQ(stepAt(*currentPattern(state), 0, 3), StepState::Empty);
    EXPECT_FALSE(flagAt(*currentMute(state), 1));
    EXPECT_FALSE(flagAt(*state.scenes[0].solo, 0));
}

}  // namespace
}  // namespace norv::test
