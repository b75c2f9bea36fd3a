// The keys of the started program reach the sequencer itself: the digits 1 to
// 8 ask for scenes and Space stops a running sequencer.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "../app/window_fixture.h"
#include "model/state.h"
#include "sequencer/sequencer_actions.h"

namespace norv::test {
namespace {

class SceneKeysTest : public WindowTest {
protected:
    void press(int key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.get(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(window.get(), &up);
    }
    void TearDown() override {
        stopSequencer();
        WindowTest::TearDown();
    }
};

TEST_F(SceneKeysTest, DigitsSwitchScenesAtOnceWhenStoppedAndQueueThemWhilePlaying) {
    start();
    press(Qt::Key_3, "3");
    EXPECT_EQ(state.currentScene, 2);

    startSequencer();
    press(Qt::Key_5, "5");
    EXPECT_EQ(state.currentScene, 2);
    EXPECT_EQ(state.pendingScene, 4);
    EXPECT_EQ(window->findChild<QLabel*>("pendingSceneIndicator")->text(), "5");

    press(Qt::Key_Space, " ");
    EXPECT_FALSE(state.isSequencerPlaying);
}

}  // namespace
}  // namespace norv::test
