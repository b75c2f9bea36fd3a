// The tempo field while the sequencer follows a MIDI clock: it shows the
// clock's tempo with one decimal and takes no typing; when following ends it
// shows the sequencer's own tempo again and is the user's.
#include <QLineEdit>
#include <QSpinBox>

#include "audio/output_stage.h"
#include "audio/engine/base_audio_context.h"
#include "panel_fixture.h"
#include "sequencer/clock/clock_message.h"
#include "sequencer/clock/midi_clock_sync.h"
#include "sequencer/scheduler/transport.h"

namespace norv::test {
namespace {

class FollowedTempoField : public PanelTest {
protected:
    void TearDown() override {
        clock().setFollowing(false);
        PanelTest::TearDown();
    }
    static MidiClockSync& clock() { return SequencerTransport::instance().midiClock(); }

    // Start and a beat of clocks at `bpm`, due from now on.
    static void sendBeat(double bpm) {
        const double from = initAudioContext().currentTime() + 0.05;
        const unsigned char start[] = {kMidiStart};
        clock().receive(start, from - 0.01);
        for (int k = 0; k <= 24; ++k) {
            const unsigned char tick[] = {kMidiClock};
            clock().receive(tick, from + k * 60.0 / (bpm * 24));
        }
    }
    QSpinBox* tempo() const { return find<QSpinBox>("bpmInput"); }
    QString shown() const { return tempo()->text(); }
};

TEST_F(FollowedTempoField, ShowsTheClocksTempoWithOneDecimalAndTakesNoTyping) {
    ASSERT_EQ(shown(), "120");
    clock().setFollowing(true);
    sendBeat(137);
    EXPECT_EQ(shown(), "137.0");
    EXPECT_TRUE(tempo()->isReadOnly());

    tempo()->setFocus();
    QTest::keyClick(tempo(), Qt::Key_End);
    QTest::keyClick(tempo(), Qt::Key_Backspace);
    QTest::keyClicks(tempo(), "90");
    QTest::keyClick(tempo(), Qt::Key_Return);
    EXPECT_EQ(shown(), "137.0");
    EXPECT_DOUBLE_EQ(currentSceneOf(state).bpm, 120) << "the scene keeps its own tempo";
}

TEST_F(FollowedTempoField, IsTheUsersAgainWhenFollowingEnds) {
    clock().setFollowing(true);
    sendBeat(90);
    ASSERT_EQ(shown(), "90.0");
    clock().setFollowing(false);
    EXPECT_EQ(shown(), "120");
    EXPECT_FALSE(tempo()->isReadOnly());
    tempo()->setFocus();
    tempo()->selectAll();
    QTest::keyClicks(tempo(), "97");
    QTest::keyClick(tempo(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(currentSceneOf(state).bpm, 97);
}

}  // namespace
}  // namespace norv::test
