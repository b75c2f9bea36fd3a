// A slice made with a double click between two others, in the window: the
// later slices keep their rows in the current and in a stored scene, their
// mute and solo and their multi-tempo tempo.
#include "editor_window_fixture.h"
#include "sequencer/sequencer_actions.h"

using namespace norv;
using namespace norv::test;

TEST_F(EditorWindowTest, ADoubleClickBetweenSlicesLeavesEachSliceItsData) {
    importBursts();
    QTest::mouseClick(controls().detectBtn, Qt::LeftButton);
    ASSERT_EQ(state.slices.size(), 3u);
    const std::vector<SliceRef> detected = state.slices;
    for (int row = 0; row < 3; ++row) clickStep(row, row);
    clickMute(2);
    clickSolo(1);
    copyScene(3);
    state.multiTempoSlices.clear();
    for (int p = 0; p < 3; ++p) {
        MultiTempoSlot slot;
        slot.sliceIdx = p;
        slot.bpm = 100 + p;
        state.multiTempoSlices.push_back(slot);
    }

    QTest::qWait(static_cast<int>(kDoubleTapMs) + 50);
    const QPoint between(xAt(0.6), surfaceHeight() * 3 / 4);
    // As the platform delivers two clicks: press, release, double-click, release.
    QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, surface().mapTo(window.get(), between));
    QApplication::processEvents();

    ASSERT_EQ(state.slices.size(), 4u);
    EXPECT_EQ(state.slices[1], state.selectedSliceForEditing);
    EXPECT_EQ(controls().sliceCount->text(), "4");
    const int moved[] = {0, 2, 3};  // where slices 0, 1 and 2 stand now
    for (int original = 0; original < 3; ++original) {
        SCOPED_TRACE(original);
        const int p = moved[original];
        EXPECT_EQ(state.slices[p], detected[original]);
        for (const Scene* scene : {&state.scenes[state.currentScene], &state.scenes[3]}) {
            EXPECT_EQ(stepAt(*scene->pattern, p, original), StepState::Trigger);
            EXPECT_EQ(flagAt(*scene->mute, p), original == 2);
            EXPECT_EQ(flagAt(*scene->solo, p), original == 1);
        }
        const auto slot = std::find_if(state.multiTempoSlices.begin(), state.multiTempoSlices.end(),
                                       [p](const MultiTempoSlot& s) { return s.sliceIdx == p; });
        ASSERT_NE(slot, state.multiTempoSlices.end());
        EXPECT_EQ(slot->bpm, 100.0 + original);
    }
    for (int step = 0; step < 16; ++step) EXPECT_EQ(stepAt(*currentPattern(state), 1, step), StepState::Empty);
}
