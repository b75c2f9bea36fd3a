// Following a transport without a device: readings of a simulated transport
// (and of a master's rounded bar/beat/tick) go in, and the steps placed on
// the simulated audio clock come out.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "sequencer/scheduler/followed_grid.h"
#include "sequencer/scheduler/followed_run.h"
#include "sequencer_fixture.h"

namespace norv::test {
namespace {

using engine::TransportPosition;
using Motion = TransportPosition::Motion;

// Drives a FollowedRun with readings spaced mostly one 256-frame period apart and compares the
// steps it places, in whole output frames, with arithmetic done here. look sets the reading, moves
// the simulated clock to its output frame and polls; roll repeats that for a stretch; the host
// collects the starts and can drop those still ahead. Later tests feed such readings straight into
// FollowedGrid, and the last checks patternPlace on its own. At 120 BPM a step is 6000 frames and
// a bar 96000.
constexpr double kRate = 48000;
constexpr unsigned kPeriod = 256;

// A master's reading at transport frame `frame`: the tick count at that
// frame of a grid at `bpm` whose tick 0 lies at `zeroFrame`, rounded down.
TransportPosition masterReading(Motion motion, std::int64_t frame, std::int64_t outputFrame, double bpm,
                                double zeroFrame = 0) {
    TransportPosition p;
    p.known = true;
    p.motion = motion;
    p.frame = frame;
    p.outputFrame = outputFrame;
    p.frames = kPeriod;
    p.sampleRate = kRate;
    p.bbt = true;
    p.bpm = bpm;
    // 1920 ticks a beat: at 120 BPM one tick is 12.5 frames, so frame 5000 is tick 400 of bar 1,
    // beat 1.
    const double ticks = (frame - zeroFrame) * bpm * 1920 / (60 * kRate);
    const auto beats = static_cast<std::int64_t>(std::floor(ticks / 1920));
    // Bars and beats count from 1. Division and remainder truncate toward zero, so these two lines
    // need a frame at or after zeroFrame.
    p.bar = static_cast<int>(beats / 4 + 1);
    p.beat = static_cast<int>(beats % 4 + 1);
    p.tick = static_cast<int>(std::floor(ticks - beats * 1920));
    return p;
}

TransportPosition ownReading(Motion motion, std::int64_t frame, std::int64_t outputFrame) {
    TransportPosition p = masterReading(motion, frame, outputFrame, 120);
    // Bar, beat and tick stay filled in; bbt alone marks them as not to be used.
    p.bbt = false;
    return p;
}

class ScriptedTransport : public FollowedTransport {
public:
    TransportPosition position() override { return reading; }
    void readyForStart(std::int64_t frame, std::int64_t outputFrame) override { ready = {frame, outputFrame}; }
    TransportPosition reading;
    // Empty until readyForStart is called, so a test can tell whether the run reported itself
    // ready; a later call overwrites the pair.
    std::optional<std::pair<std::int64_t, std::int64_t>> ready;
};

// Steps placed while following can be taken back until they begin.
class FollowingHost : public SimulatedHost {
public:
    using SimulatedHost::SimulatedHost;
    void placeRetractableSlice(int slice, double when) override { starts.push_back({slice, when}); }
    void retractStepsNotBegun() override {
        ++retractions;
        // A step due exactly at the clock counts as begun and stays.
        std::erase_if(starts, [this](const Start& s) { return s.time > clock; });
    }
    int retractions = 0;
};

class FollowedRunTest : public ::testing::Test {
protected:
    // Members are built in the order declared below, not the order listed here, so run is handed a
    // transport that already exists.
    FollowedRunTest() : record(recordWithSlices(1)), host(record), scheduler(record, host), run(record, scheduler, host, transport) {
        fillRow(record.scenes[0], 0, StepState::Trigger);
    }

    // One reading a period, the clock at the start of the period read.
    std::optional<std::string> look(const TransportPosition& p) {
        transport.reading = p;
        // A new period number marks the reading as fresh; calling run.poll() directly keeps the
        // old number, which is how the silent transport is simulated below.
        transport.reading.period = ++periods;
        host.advanceTo(static_cast<double>(p.outputFrame) / kRate);
        return run.poll();
    }
    // `periods` rolling periods from transport frame `frame` at output frame `output`.
    void roll(std::int64_t frame, std::int64_t output, int periods, double bpm, bool master = true) {
        // The count is the parameter, not the member of the same name, which look advances.
        for (int i = 0; i < periods; ++i) {
            const std::int64_t f = frame + i * kPeriod, o = output + i * kPeriod;
            look(master ? masterReading(Motion::Rolling, f, o, bpm) : ownReading(Motion::Rolling, f, o));
        }
    }
    std::vector<double> startFrames() const {
        std::vector<double> frames;
        for (double t : host.startTimes(0)) frames.push_back(std::round(t * kRate));
        return frames;
    }
    static std::vector<double> every(double first, double spacing, int count) {
        std::vector<double> frames;
        // Each position is worked out from `first`, so rounding does not add up at fractional
        // spacings such as the 7422.68 frames of 97 BPM.
        for (int i = 0; i < count; ++i) frames.push_back(std::round(first + i * spacing));
        return frames;
    }

    State record;
    FollowingHost host;
    StepScheduler scheduler;
    ScriptedTransport transport;
    FollowedRun run;
    std::uint64_t periods = 0;
};

TEST_F(FollowedRunTest, AStartIsReadyOnceItsFirstStepIsPlacedAndTheStepsSoundWhereTheRollBegins) {
    // Two bars of 96000 frames at 120 BPM: frame 192000 is exactly step 32, so the first step
    // falls on the start of the roll.
    const std::int64_t bar3 = 2 * 96000;
    look(masterReading(Motion::Starting, bar3, 1000 * kPeriod, 120));
    ASSERT_TRUE(transport.ready);
    EXPECT_EQ(transport.ready->first, bar3);
    const std::int64_t rollAt = transport.ready->second;
    EXPECT_GT(rollAt, 1000 * kPeriod);
    EXPECT_TRUE(record.isSequencerPlaying);
    ASSERT_EQ(startFrames(), every(static_cast<double>(rollAt), 6000, 1)) << "the first step, before the roll";

    look(masterReading(Motion::Starting, bar3, 1001 * kPeriod, 120));  // still waiting for others
    roll(bar3, rollAt, 200, 120);
    EXPECT_EQ(host.retractions, 1) << "only before the start";
    // The last reading lies 199 x 256 = 50944 frames after the roll began. Nine steps lie at 0 to
    // 48000; the tenth, at 54000, is still too far ahead to have been placed.
    EXPECT_EQ(startFrames(), every(static_cast<double>(rollAt), 6000, 9));
}

TEST_F(FollowedRunTest, ARollBeginningLaterThanPreparedPlacesTheStepsNotBegunAgain) {
    // 1000 frames before step 1: it is placed 1000 frames after the roll's planned start.
    look(masterReading(Motion::Starting, 5000, 1000 * kPeriod, 120));
    const std::int64_t rollAt = transport.ready->second;
    EXPECT_EQ(startFrames(), every(static_cast<double>(rollAt + 1000), 6000, 1));
    // 512 frames late is still short of the step due 1000 frames after rollAt, so that step has
    // not begun and can be taken back.
    const std::int64_t late = rollAt + 2 * kPeriod;  // another client took longer
    for (std::int64_t o = rollAt - kPeriod; o < late; o += kPeriod) look(masterReading(Motion::Starting, 5000, o, 120));
    roll(5000, late, 100, 120);
    // One hundred periods reach 25344 frames past `late`, enough for steps at 1000, 7000, 13000,
    // 19000 and 25000. The step first placed at rollAt + 1000 must be gone, or the list would hold
    // a sixth.
    EXPECT_EQ(startFrames(), every(static_cast<double>(late + 1000), 6000, 5));
}

TEST_F(FollowedRunTest, ATempoChangeOfTheMasterAtABarIsFollowedFromThatBar) {
    look(masterReading(Motion::Starting, 0, 1000 * kPeriod, 120));
    const std::int64_t offset = transport.ready->second;
    roll(0, offset, 375, 120);  // one bar: 96000 frames
    // From bar 2 on, 97 BPM: tick 7680 at frame 96000.
    const double step97 = kRate * 60 / 97 / 4;
    for (int i = 375; i < 700; ++i) {
        const std::int64_t f = i * kPeriod;
        // Four beats at 97 BPM take about 118762.9 frames, so tick 0 is put at about -22762.9 and
        // frame 96000 begins bar 2. Both grids have a step at that frame; they move apart only
        // after it.
        TransportPosition p = masterReading(Motion::Rolling, f, f + offset, 97, 96000 - 7680 * 60 * kRate / (97 * 1920));
        look(p);
    }
    std::vector<double> expected = every(offset, 6000, 16);
    for (double f : every(96000 + offset, step97, 10)) expected.push_back(f);
    const std::vector<double> heard = startFrames();
    ASSERT_GE(heard.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(heard[i], expected[i], 1) << "step " << i;
}

TEST_F(FollowedRunTest, WhileFollowingSwingDelaysOddStepsInsidePairsOfFixedLength) {
    record.swingAmount = 100;
    roll(0, 0, 300, 120, /*master=*/false);
    // d = 6000 frames: odd steps 0.33 d = 1980 frames late, pairs stay 12000 frames long.
    const std::vector<double> heard = startFrames();
    ASSERT_GE(heard.size(), 12u);
    for (std::size_t n = 0; n < 12; ++n) EXPECT_EQ(heard[n], n * 6000.0 + (n % 2 ? 1980 : 0)) << "step " << n;
}

TEST_F(FollowedRunTest, ATransportThatStopsStopsTheRunAndAMasterThatGoesStopsItWithANotice) {
    roll(0, 0, 50, 120);
    ASSERT_TRUE(record.isSequencerPlaying);
    look(masterReading(Motion::Stopped, 50 * kPeriod, 50 * kPeriod, 120));
    EXPECT_FALSE(record.isSequencerPlaying);

    roll(0, 60 * kPeriod, 50, 120);
    ASSERT_TRUE(record.isSequencerPlaying);
    // Frames and output run on from the roll without a break; the bar/beat/tick is all that
    // disappears.
    const std::optional<std::string> notice = look(ownReading(Motion::Rolling, 50 * kPeriod, 110 * kPeriod));
    EXPECT_FALSE(record.isSequencerPlaying);
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, "JACK transport: the timebase master has gone");
    look(ownReading(Motion::Rolling, 51 * kPeriod, 111 * kPeriod));
    EXPECT_FALSE(record.isSequencerPlaying) << "not until the transport starts anew";
    // The stop lets the run start again with the next roll.
    look(ownReading(Motion::Stopped, 52 * kPeriod, 112 * kPeriod));

    // A master gone whose last bar/beat/tick stands while the frames roll on.
    roll(0, 120 * kPeriod, 10, 120);
    ASSERT_TRUE(record.isSequencerPlaying);
    TransportPosition standing = masterReading(Motion::Rolling, 9 * kPeriod, 130 * kPeriod, 120);
    // Tick 184, read at frame 2304, is repeated at frame 2560, where a running master would give
    // 204.
    standing.frame = 10 * kPeriod;
    EXPECT_TRUE(look(standing));
    EXPECT_FALSE(record.isSequencerPlaying);
    look(ownReading(Motion::Stopped, 11 * kPeriod, 131 * kPeriod));

    roll(0, 200 * kPeriod, 10, 120);
    ASSERT_TRUE(record.isSequencerPlaying);
    std::optional<std::string> silent;
    // Polling without look leaves the period number and the clock where they were. The loop ends
    // at the first notice, and its bound makes the test fail if none comes.
    for (int i = 0; i < FollowedRun::kSilentPollsUntilGone && !silent; ++i) silent = run.poll();  // no new period
    EXPECT_FALSE(record.isSequencerPlaying);
    EXPECT_TRUE(silent);
}

TEST_F(FollowedRunTest, AQueuedSceneBeginsOnTheNextBar) {
    fillRow(record.scenes[1], 0, StepState::Trigger);
    roll(0, 0, 100, 120);  // into bar 1
    // Queued after 25600 frames, well inside bar 1, so the change has to wait for frame 96000.
    record.pendingScene = 1;
    roll(100 * kPeriod, 100 * kPeriod, 300, 120);
    ASSERT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(host.loads[0].scene, 1);
    EXPECT_EQ(record.currentScene, 1);
    EXPECT_GT(host.loads[0].placedAt * kRate, 96000 - 2000) << "placed just before bar 2";
    EXPECT_LT(host.loads[0].placedAt * kRate, 96000);
}

// --- The grid ---

TEST(FollowedGridTest, TheMastersGridIsFoundToTheFrameFromRoundedDownTicks) {
    struct Case {
        double bpm;
        double zeroFrame;  // where the master's tick 0 lies
    };
    std::mt19937 random(7);
    for (const Case c : {Case{120, 0}, Case{97, 0}, Case{97, -123.4}, Case{137, -5000.7}, Case{300, -17.25}}) {
        SCOPED_TRACE(c.bpm);
        FollowedGrid grid;
        std::int64_t frame = 1000 + random() % 256;
        for (int i = 0; i < 50; ++i, frame += kPeriod)
            grid.observe(masterReading(Motion::Rolling, frame, frame, c.bpm, c.zeroFrame), 120);
        const double stepFrames = kRate * 60 / c.bpm / 4;
        const std::int64_t step = grid.firstStepFrom(static_cast<double>(frame));
        // At 97 BPM a period is 16.55 ticks, close to a ninth: readings a period
        // apart narrow the grid down to about a ninth of a tick (1.7 frames).
        EXPECT_NEAR(grid.frameOfStep(step), c.zeroFrame + step * stepFrames, 1);
        EXPECT_GE(grid.frameOfStep(step), frame);
        EXPECT_LT(grid.frameOfStep(step - 1), frame);
    }
}

TEST(FollowedGridTest, TicksInDoubleResolutionPlaceTheGridExactlyFromOneReading) {
    for (const double bpm : {97.0, 120.0, 137.0}) {
        SCOPED_TRACE(bpm);
        const double zeroFrame = -5000.7;
        const std::int64_t frame = 300123;
        TransportPosition p = masterReading(Motion::Rolling, frame, frame, bpm, zeroFrame);
        const double ticks = (frame - zeroFrame) * bpm * 1920 / (60 * kRate);
        // The tick keeps its fraction. At 120 BPM, 305123.7 frames are 24409.896 ticks: 12 whole
        // beats and tick 1369.896.
        p.tick = ticks - std::floor(ticks / 1920) * 1920;
        p.exactTick = true;
        FollowedGrid grid;
        grid.observe(p, 120);
        const double stepFrames = kRate * 60 / bpm / 4;
        const std::int64_t step = grid.firstStepFrom(static_cast<double>(frame));
        EXPECT_NEAR(grid.frameOfStep(step), zeroFrame + step * stepFrames, 1e-6);
        // Later readings agree with it and keep it where it is.
        TransportPosition later = p;
        later.frame += kPeriod;
        const double laterTicks = (later.frame - zeroFrame) * bpm * 1920 / (60 * kRate);
        // The added period may cross a beat, so bar and beat are worked out again along with the
        // tick.
        const auto beats = static_cast<std::int64_t>(std::floor(laterTicks / 1920));
        later.bar = static_cast<int>(beats / 4 + 1);
        later.beat = static_cast<int>(beats % 4 + 1);
        later.tick = laterTicks - beats * 1920.0;
        EXPECT_TRUE(grid.observe(later, 120));
        EXPECT_NEAR(grid.frameOfStep(step), zeroFrame + step * stepFrames, 1e-6);
    }
}

TEST(FollowedGridTest, AnotherTempoOrAReadingOffTheGridBeginsTheGridAnew) {
    FollowedGrid grid;
    // False means the grid was begun anew from this reading, true that the reading fits the grid
    // already held.
    EXPECT_FALSE(grid.observe(masterReading(Motion::Starting, 0, 0, 120), 120));
    EXPECT_TRUE(grid.observe(masterReading(Motion::Rolling, 256, 256, 120), 120));
    EXPECT_TRUE(grid.observe(masterReading(Motion::Rolling, 192000, 512, 120), 120)) << "relocated on the same grid";
    EXPECT_EQ(grid.frameOfStep(32), 192000) << "bar 3";
    // With tick 0 moved by 100 frames, frame 192256 lies 15372 whole ticks in, not 15380: eight
    // ticks off the held grid.
    EXPECT_FALSE(grid.observe(masterReading(Motion::Rolling, 192256, 768, 120, 100), 120)) << "the master moved its grid";
    // One rounded reading leaves up to a tick, 12.5 frames, open; hence 13.
    EXPECT_NEAR(grid.frameOfStep(32), 192100, 13);
    EXPECT_FALSE(grid.observe(masterReading(Motion::Rolling, 192256, 768, 97), 120)) << "another tempo";
    EXPECT_EQ(grid.bpm(), 97);
    EXPECT_TRUE(grid.observe(ownReading(Motion::Rolling, 0, 0), 120) == false) << "the master went";
    EXPECT_EQ(grid.frameOfStep(3), 18000) << "Norv's tempo from frame 0";
}

// cycleStart is set where a cycle begins on a bar, not at each return to pattern step 0: a 12-step
// pattern is back at 0 on step 12, but its next cycle begins on step 16.
TEST(PatternPlaceTest, EveryCycleBeginsOnABar) {
    struct Case {
        int stepCount;
        std::int64_t step;
        PatternPlace place;
    };
    // 4/4: 16 steps a bar.
    const Case cases[] = {
        {16, 0, {0, true}},  {16, 17, {1, false}}, {16, 32, {0, true}},
        {12, 12, {0, false}}, {12, 15, {3, false}}, {12, 16, {0, true}},  // shorter: starts again inside the bar
        {32, 16, {16, false}}, {32, 32, {0, true}},                         // longer: two bars a cycle
        {8, 8, {0, false}},   {8, 16, {0, true}},
    };
    for (const Case& c : cases) {
        const PatternPlace got = patternPlace(c.step, 16, c.stepCount);
        EXPECT_EQ(got.step, c.place.step) << c.stepCount << " steps, step " << c.step;
        EXPECT_EQ(got.cycleStart, c.place.cycleStart) << c.stepCount << " steps, step " << c.step;
    }
}

}  // namespace
}  // namespace norv::test
