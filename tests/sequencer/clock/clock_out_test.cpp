// The MIDI clock a run sends, on a simulated audio clock: where Start,
// every clock, Song Position Pointer, Continue and Stop fall, against the
// beat grid computed in the test; and the list the ports keep, which sends
// the messages in time order and drops the clocks a Stop overtakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequencer/clock/clock_due_list.h"
#include "sequencer/clock/clock_out.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scheduler/step_scheduler.h"
#include "sequencer/scheduler/timeline.h"
#include "sequencer/clock/clock_port_fixture.h"
#include "sequencer/sequencer_fixture.h"

namespace norv::test {
namespace {

// The audio time at which the runs begin. As it is not zero, a message timed from the start of the
// run instead of on the audio clock would miss its expected time.
constexpr double kStartTime = 2.0;

// The scheduler tells `out` of its beat grid, and `out` writes clock messages to the recording
// port. Row 0 triggers on every step, so the host's start times for slice 0 are the step times to
// hold the clocks against.
class ClockOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.clock = kStartTime;
        scheduler.setBeatGridListener(&out);
        fillRow(s.scenes[0], 0, StepState::Trigger);
    }

    // The order of the members matters: the host and the scheduler are built from `s`, and `out`
    // from the port, so each must come after what it uses.
    State s = recordWithSlices(2);
    SimulatedHost host{s};
    StepScheduler scheduler{s, host};
    RecordingClockPort port;
    ClockOut out{port};
};

struct GridCase {
    double bpm;
    double swing;
};

class ClockGrid : public ClockOutTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(ClockGrid, StartThenTwentyFourClocksABeatOnTheUnswungGrid) {
    currentSceneOf(s).bpm = GetParam().bpm;
    // Swing moves the steps, but the clocks are expected on the same even grid with 100 as with 0.
    s.swingAmount = GetParam().swing;
    scheduler.start();
    host.advanceTo(kStartTime + 4.0);
    scheduler.stop();

    const std::vector<ClockMessage>& sent = port.messages;
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front().status(), kMidiStart);
    EXPECT_DOUBLE_EQ(sent.front().when, kStartTime) << "Start goes with the first step";
    const std::vector<double> clocks = port.times(kMidiClock);
    // At 137 BPM this is 60 / 3288, about 18.25 ms, so the four seconds must hold at least 219
    // clocks.
    const double interval = 60.0 / (GetParam().bpm * 24);
    // Every clock placed by the time of the Stop, and none missing.
    ASSERT_GE(clocks.size(), static_cast<std::size_t>(4.0 / interval));
    // Each clock is measured from the start and not from the one before, so small errors that add
    // up would show.
    for (std::size_t k = 0; k < clocks.size(); ++k)
        ASSERT_NEAR(clocks[k], kStartTime + k * interval, 1e-9) << "clock " << k;
    EXPECT_EQ(sent.back().status(), kMidiStop);
    EXPECT_DOUBLE_EQ(sent.back().when, kStartTime + 4.0) << "Stop goes when the run stops";
}

INSTANTIATE_TEST_SUITE_P(TempoAndSwing, ClockGrid,
                         ::testing::Values(GridCase{120, 0}, GridCase{120, 100}, GridCase{137, 0}, GridCase{137, 100}),
                         [](const auto& info) {
                             return "Bpm" + std::to_string(static_cast<int>(info.param.bpm)) + "Swing" +
                                    std::to_string(static_cast<int>(info.param.swing));
                         });

TEST_F(ClockOutTest, ATempoChangeTakesEffectFromTheNextStepsClocksAndTheStepsStayOnThem) {
    scheduler.start();
    // Steps are 0.125 s apart at 120 BPM, so the tempo changes just after the fifth step, at 0.5
    // s.
    host.advanceTo(kStartTime + 0.51);
    applyTempoText(s, "90");
    host.advanceTo(kStartTime + 2.0);

    const std::vector<double> clocks = port.times(kMidiClock);
    const std::vector<double> steps = host.startTimes(0);
    // Every step sounds on a clock, the sixth after the step before.
    ASSERT_GE(clocks.size(), 6 * steps.size() - 5);
    // Step n sits on clock 6n. The last of N steps therefore needs 6(N - 1) + 1 = 6N - 5 clocks,
    // which the check above makes sure of: ten steps need 55.
    for (std::size_t n = 0; n < steps.size(); ++n) EXPECT_DOUBLE_EQ(clocks[6 * n], steps[n]) << "step " << n;
    // Intervals of 120 BPM up to a step boundary, of 90 BPM from there on.
    std::size_t changed = 0;
    for (std::size_t k = 1; k < clocks.size(); ++k) {
        const double interval = clocks[k] - clocks[k - 1];
        // Finds the first interval of 90 BPM, 27.78 ms against 20.83 ms at 120, and keeps the
        // index of the clock it starts from. Zero stands for "not yet found", and from the find
        // onward every interval must be the longer one.
        if (!changed && std::abs(interval - 60.0 / (90 * 24)) < 1e-9) changed = k - 1;
        EXPECT_NEAR(interval, changed ? 60.0 / (90 * 24) : 60.0 / (120 * 24), 1e-9) << "interval after clock " << k - 1;
    }
    EXPECT_EQ(changed % 6, 0u) << "the new tempo begins with a step";
    // Steps within the lookahead may already have been placed at the old tempo, so the change may
    // come up to one old step of 0.125 s plus the lookahead after the edit.
    EXPECT_LE(clocks[changed], kStartTime + 0.51 + 0.125 + kLookaheadSeconds) << "from the next step";
}

TEST_F(ClockOutTest, ARunFromASongPositionSendsThePointerThenContinue) {
    scheduler.startFrom(37);
    host.advanceTo(kStartTime + 0.1);

    ASSERT_GE(port.messages.size(), 3u);
    const ClockMessage& pointer = port.messages[0];
    EXPECT_EQ(pointer.status(), kMidiSongPosition);
    // The position is sent as two 7-bit bytes, the low one first: 37 goes as 37 and 0, while 130
    // would go as 2 and 1.
    EXPECT_EQ(pointer.bytes[1] | (pointer.bytes[2] << 7), 37);
    EXPECT_EQ(port.messages[1].status(), kMidiContinue);
    EXPECT_DOUBLE_EQ(port.messages[1].when, kStartTime);
    EXPECT_EQ(port.messages[2].status(), kMidiClock);
    // Position 37 is step 5 of the 16-step cycle, as 37 - 32 = 5. Once that step is placed, the
    // sequencer's position is the one after it, 6.
    EXPECT_EQ(s.sequencerPosition, (37 + 1) % 16) << "the run went on from step 5 of the cycle";
}

TEST_F(ClockOutTest, NothingIsSentWithoutARunAndAStopEndsEachRunOnce) {
    scheduler.stop();
    EXPECT_TRUE(port.messages.empty());
    scheduler.start();
    scheduler.stop();
    scheduler.stop();
    EXPECT_EQ(port.times(kMidiStop).size(), 1u);
}

// --- The list the ports keep ---

std::vector<unsigned char> sendDue(ClockDueList& list, double before) {
    // Takes from the list what lies strictly before `before` and returns the status bytes in the
    // order they were sent. The first callable decides whether a message is due, the second
    // receives it.
    std::vector<unsigned char> sent;
    list.takeDue([&](const ClockMessage& m) { return m.when < before; },
                 [&](const ClockMessage& m) { sent.push_back(m.status()); });
    return sent;
}

TEST(ClockDueList, SendsInTimeOrderAndAStopDropsTheClocksItOvertakes) {
    ClockDueList list;
    list.add(ClockMessage::single(1.0, kMidiStart));
    // Clocks at 1.00, 1.02 and so on up to 1.10. The first shares its time with Start, which must
    // still go out ahead of it.
    for (int k = 0; k < 6; ++k) list.add(ClockMessage::single(1.0 + k * 0.02, kMidiClock));
    EXPECT_EQ(sendDue(list, 1.03), (std::vector<unsigned char>{kMidiStart, kMidiClock, kMidiClock}));
    list.add(ClockMessage::single(1.05, kMidiStop));
    EXPECT_EQ(sendDue(list, 2.0), (std::vector<unsigned char>{kMidiClock, kMidiStop}))
        << "the clock at 1.04 goes, those at 1.06 and later never do";
    // The overtaken clocks are removed from the list, not merely held back.
    EXPECT_TRUE(list.empty());
}

TEST(ClockDueList, AFullListRefusesMoreButStillTakesAStopThatMakesRoom) {
    ClockDueList list;
    for (std::size_t k = 0; k < ClockDueList::kCapacity; ++k) ASSERT_TRUE(list.add(ClockMessage::single(k * 0.01, kMidiClock)));
    EXPECT_FALSE(list.add(ClockMessage::single(100, kMidiClock)));
    // The list is still full, but this Stop overtakes the clocks from 1.0 on, and dropping them
    // frees the place it needs.
    EXPECT_TRUE(list.add(ClockMessage::single(1.0, kMidiStop)));
    // The clocks at 0.00 to 0.99 stay, which makes 100; the one at exactly 1.0 is dropped with the
    // later ones.
    EXPECT_EQ(sendDue(list, 1000).size(), 101u) << "100 clocks before the Stop, and the Stop";
}

}  // namespace
}  // namespace norv::test
