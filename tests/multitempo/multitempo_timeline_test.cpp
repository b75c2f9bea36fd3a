// The multi-tempo timeline with the audio clock as input: where hits fall,
// what a tempo, volume or switch change does, and how slots whose position
// has no slice or that come back into play are treated.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "multitempo/multitempo_timeline.h"

namespace norv::test {
namespace {

constexpr double kTick = kMultiTempoTickMs / 1000.0;

struct PlacedHit {
    MultiTempoHit hit;
    double passTime;
};

MultiTempoSlot onSlot(int position, double bpm, double volume = 100) {
    return MultiTempoSlot{.sliceIdx = position, .bpm = bpm, .volume = volume, .isPlaying = true, .nextNoteTime = std::nullopt};
}

// Punctual passes every 25 ms from `from` while the clock is before `until`.
// The first follows a punctual pass 25 ms earlier, unless `afterPlay`.
std::vector<PlacedHit> runPasses(std::vector<MultiTempoSlot>& slots, std::size_t sliceCount, double from,
                                 double until, bool afterPlay = false) {
    std::vector<PlacedHit> placed;
    std::optional<double> placedUntil;
    if (!afterPlay) placedUntil = from - kTick + kMultiTempoLookahead;
    for (int n = 0; from + n * kTick < until; ++n) {
        const double now = from + n * kTick;
        for (const MultiTempoHit& hit : multiTempoPass(slots, sliceCount, now, placedUntil)) placed.push_back({hit, now});
        placedUntil = now + kMultiTempoLookahead;
    }
    return placed;
}

std::vector<double> timesOf(const std::vector<PlacedHit>& placed, int sliceIdx) {
    std::vector<double> times;
    for (const PlacedHit& p : placed)
        if (p.hit.sliceIdx == sliceIdx) times.push_back(p.hit.when);
    return times;
}

TEST(MultiTempoTimeline, SixtyAndNinetyBpmShareTheStartAndMeetEveryTwoSeconds) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 60), onSlot(1, 90)};
    const double play = 12.3456;
    const double startAt = startMultiTempoSlots(slots, play);
    EXPECT_DOUBLE_EQ(startAt, play + 0.1);

    const auto placed = runPasses(slots, 2, play, play + 6.05, true);
    const auto sixty = timesOf(placed, 0);
    const auto ninety = timesOf(placed, 1);
    ASSERT_EQ(sixty.size(), 7u);   // 0 .. 6 s
    ASSERT_EQ(ninety.size(), 10u);  // 0 .. 6 s in thirds of 2 s
    for (std::size_t n = 0; n < sixty.size(); ++n) EXPECT_NEAR(sixty[n], startAt + n * 1.0, 1e-9) << n;
    for (std::size_t n = 0; n < ninety.size(); ++n) EXPECT_NEAR(ninety[n], startAt + n * 2.0 / 3.0, 1e-9) << n;
    for (int meeting = 0; meeting <= 3; ++meeting)
        EXPECT_NEAR(sixty[2 * meeting], ninety[3 * meeting], 1e-9) << "meeting at " << 2 * meeting << " s";

    // With punctual passes every hit is placed 75 to 100 ms before it sounds.
    for (const PlacedHit& p : placed) {
        EXPECT_GE(p.hit.when - p.passTime, 0.075 - 1e-9);
        EXPECT_LE(p.hit.when - p.passTime, 0.1 + 1e-9);
    }
}

TEST(MultiTempoTimeline, PlayStartsEverySlotOnOrOffAtOneTime) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 60), MultiTempoSlot{.sliceIdx = 1, .nextNoteTime = std::nullopt}, onSlot(2, 200)};
    slots[2].nextNoteTime = 3.0;
    startMultiTempoSlots(slots, 7.5);
    for (const MultiTempoSlot& slot : slots) EXPECT_DOUBLE_EQ(*slot.nextNoteTime, 7.6);
}

TEST(MultiTempoTimeline, TempoChangeKeepsTheHitAlreadyComputed) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 120)};
    const double startAt = startMultiTempoSlots(slots, 0);
    // Run until the hit at startAt + 1.0 has been placed; the next one,
    // startAt + 1.5, is already computed.
    auto placed = runPasses(slots, 1, 0, startAt + 1.0 - 0.05);
    ASSERT_NEAR(placed.back().hit.when, startAt + 1.0, 1e-9);
    ASSERT_NEAR(*slots[0].nextNoteTime, startAt + 1.5, 1e-9);

    slots[0].bpm = 60;
    placed = runPasses(slots, 1, startAt + 0.95 + kTick, startAt + 4.5);
    const auto times = timesOf(placed, 0);
    ASSERT_GE(times.size(), 3u);
    EXPECT_NEAR(times[0], startAt + 1.5, 1e-9);
    EXPECT_NEAR(times[1], startAt + 2.5, 1e-9);
    EXPECT_NEAR(times[2], startAt + 3.5, 1e-9);
}

TEST(MultiTempoTimeline, HitCarriesTheSlotVolumeInPlaceOfTheSlice) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 120, 50), onSlot(1, 120, 0), onSlot(2, 120, 100)};
    startMultiTempoSlots(slots, 0);
    const auto hits = multiTempoPass(slots, 3, 0.05, std::nullopt);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_DOUBLE_EQ(hits[0].volume, 0.5);
    EXPECT_DOUBLE_EQ(hits[1].volume, 0.0);
    EXPECT_DOUBLE_EQ(hits[2].volume, 1.0);
}

TEST(MultiTempoTimeline, SlotWithoutASliceAtItsPositionIsSkippedAndKeepsItsTime) {
    // Four slots, the slice at position 2 of four deleted: three slices remain.
    std::vector<MultiTempoSlot> slots{onSlot(0, 120), onSlot(1, 120), onSlot(2, 90, 40), onSlot(3, 150)};
    startMultiTempoSlots(slots, 0);
    const auto placed = runPasses(slots, 3, 0, 2);
    EXPECT_TRUE(timesOf(placed, 3).empty());
    EXPECT_DOUBLE_EQ(*slots[3].nextNoteTime, 0.1);
    // Position 2 plays on with its own slot's settings for whichever slice stands there.
    const auto two = timesOf(placed, 2);
    ASSERT_GE(two.size(), 2u);
    EXPECT_NEAR(two[1] - two[0], 60.0 / 90, 1e-9);
    for (const PlacedHit& p : placed)
        if (p.hit.sliceIdx == 2) {
            EXPECT_DOUBLE_EQ(p.hit.volume, 0.4);
        }
}

TEST(MultiTempoTimeline, OffSlotPlacesNothing) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 120)};
    slots[0].isPlaying = false;
    startMultiTempoSlots(slots, 0);
    EXPECT_TRUE(runPasses(slots, 1, 0, 2).empty());
}

// A slot switched back on, or whose position gets a slice again, rejoins its
// grid at the first whole beat ahead instead of firing every missed beat.
struct ComeBack {
    const char* name;
    bool byTheSwitch;  // else by its position getting a slice again
};

void PrintTo(const ComeBack& comeBack, std::ostream* os) { *os << comeBack.name; }

class MultiTempoComeBack : public ::testing::TestWithParam<ComeBack> {};

TEST_P(MultiTempoComeBack, RejoinsItsGridWithoutABurst) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 120), onSlot(1, 100)};
    const double startAt = startMultiTempoSlots(slots, 20);
    const double beat = 0.5;
    runPasses(slots, 2, 20, 21.0);

    const bool bySwitch = GetParam().byTheSwitch;
    if (bySwitch) slots[1].isPlaying = false;
    const std::size_t sliceCountWhileOut = bySwitch ? 2 : 1;
    auto placed = runPasses(slots, sliceCountWhileOut, 21.0, 23.37);
    EXPECT_TRUE(timesOf(placed, 1).empty());

    if (bySwitch) slots[1].isPlaying = true;
    const double back = 23.37;
    placed = runPasses(slots, 2, back, back + 2);
    const auto times = timesOf(placed, 1);
    const double beat1 = 60.0 / 100;
    ASSERT_FALSE(times.empty());
    // No hit before the slot came back, the first on the first beat at or after it.
    const double expectedFirst = startAt + std::ceil((back - startAt) / beat1 - 1e-9) * beat1;
    EXPECT_GE(times[0], back);
    EXPECT_NEAR(times[0], expectedFirst, 1e-9);
    for (std::size_t n = 1; n < times.size(); ++n) EXPECT_NEAR(times[n] - times[n - 1], beat1, 1e-9);
    // The other slot went on undisturbed on its own grid.
    for (double t : timesOf(placed, 0)) {
        const double beats = (t - startAt) / beat;
        EXPECT_NEAR(beats, std::round(beats), 1e-9);
    }
}

TEST_P(MultiTempoComeBack, FirstPassAfterTheReturnPlacesAtMostOneHitPerBeatAhead) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 300)};  // 0.2 s beats: 25 missed while out
    startMultiTempoSlots(slots, 0);
    if (GetParam().byTheSwitch) {
        slots[0].isPlaying = false;
        runPasses(slots, 1, 0, 5);
        slots[0].isPlaying = true;
    } else {
        runPasses(slots, 0, 0, 5);
    }
    const auto hits = multiTempoPass(slots, 1, 5.0, 5.0 - kTick + kMultiTempoLookahead);
    EXPECT_LE(hits.size(), 1u);
    for (const MultiTempoHit& hit : hits) EXPECT_GE(hit.when, 5.0);
}

INSTANTIATE_TEST_SUITE_P(Returns, MultiTempoComeBack,
                         ::testing::Values(ComeBack{"Switch", true}, ComeBack{"Slice", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pass that comes later than the look-ahead (a long edit or a dialog held
// the thread): the beats that fell due meanwhile sound at once, one hit per
// slot, and the beats after them stay on the slot's grid.
struct LatePass {
    double bpm;
    double overdue;  // seconds the pass comes after the first beat it missed
};

void PrintTo(const LatePass& late, std::ostream* os) { *os << late.bpm << " BPM, " << late.overdue << " s"; }

class MultiTempoLatePass : public ::testing::TestWithParam<LatePass> {};

TEST_P(MultiTempoLatePass, PlaysTheMissedBeatsAtOnceAndKeepsTheGrid) {
    const LatePass late = GetParam();
    const double beat = 60.0 / late.bpm;
    std::vector<MultiTempoSlot> slots{onSlot(0, late.bpm), onSlot(1, 120)};
    slots[1].isPlaying = false;  // out of play throughout: nothing to make up
    const double startAt = startMultiTempoSlots(slots, 50);
    const double missed = startAt + 4 * beat;
    // Punctual passes until the one whose look-ahead ends just before beat 4.
    const auto placed = runPasses(slots, 2, 50, missed - kMultiTempoLookahead, true);
    ASSERT_FALSE(placed.empty());
    const double placedUntil = placed.back().passTime + kMultiTempoLookahead;
    ASSERT_NEAR(*slots[0].nextNoteTime, missed, 1e-9);

    const double now = missed + late.overdue;
    const auto hits = multiTempoPass(slots, 2, now, placedUntil);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].sliceIdx, 0);
    EXPECT_DOUBLE_EQ(hits[0].when, now) << "the missed beats sound at once";
    for (std::size_t n = 1; n < hits.size(); ++n) {
        EXPECT_EQ(hits[n].sliceIdx, 0);
        const double beats = (hits[n].when - startAt) / beat;
        EXPECT_NEAR(beats, std::round(beats), 1e-9) << "on the grid";
        EXPECT_GT(hits[n].when, now);
        EXPECT_LT(hits[n].when, now + kMultiTempoLookahead);
    }
    // The next pass goes on with the grid's next beat.
    const double next = *slots[0].nextNoteTime;
    const double beats = (next - startAt) / beat;
    EXPECT_NEAR(beats, std::round(beats), 1e-9);
    EXPECT_GE(next, now + kMultiTempoLookahead);
    EXPECT_LT(next, now + kMultiTempoLookahead + beat);
}

INSTANTIATE_TEST_SUITE_P(Delays, MultiTempoLatePass,
                         ::testing::Values(LatePass{120, 0.01}, LatePass{120, 0.7}, LatePass{300, 2.05},
                                           LatePass{60, 0.3}, LatePass{10, 0.05}));

TEST(MultiTempoTimeline, PassUpToSeventyFiveMsLateShiftsNoHit) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 240), onSlot(1, 300)};
    const double startAt = startMultiTempoSlots(slots, 0);
    for (double lateBy : {0.0, 0.03, 0.074}) {
        const auto placed = runPasses(slots, 2, 0, 1.0, true);
        const double placedUntil = placed.back().passTime + kMultiTempoLookahead;
        const double now = placed.back().passTime + kTick + lateBy;
        for (const MultiTempoHit& hit : multiTempoPass(slots, 2, now, placedUntil)) {
            const double beats = (hit.when - startAt) / multiTempoBeat(hit.sliceIdx == 0 ? 240 : 300);
            EXPECT_NEAR(beats, std::round(beats), 1e-9) << lateBy;
            EXPECT_GE(hit.when, now) << lateBy;
        }
        startMultiTempoSlots(slots, 0);
    }
}

TEST(MultiTempoTimeline, SlotMadeWhileRunningStartsAtTheClock) {
    std::vector<MultiTempoSlot> slots{onSlot(0, 120)};  // no next time: made after Play
    const auto hits = multiTempoPass(slots, 1, 4.2, 4.2 - kTick + kMultiTempoLookahead);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].when, 4.2);
    EXPECT_NEAR(*slots[0].nextNoteTime, 4.7, 1e-12);
}

// Values a damaged project could bring never make a pass spin or misplace a hit.
TEST(MultiTempoTimeline, TempoAndVolumeOutsideTheirRangesAreHeldToThem) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double bpm, volume, beat, gain;
    } cases[] = {{0, 100, 6.0, 1}, {-30, 100, 6.0, 1}, {1000, 150, 0.2, 1}, {nan, nan, 0.5, 0}, {inf, -5, 0.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bpm " << c.bpm << ", volume " << c.volume);
        std::vector<MultiTempoSlot> slots{onSlot(0, c.bpm, c.volume)};
        startMultiTempoSlots(slots, 0);
        const auto times = timesOf(runPasses(slots, 1, 0, 1.5), 0);
        ASSERT_FALSE(times.empty());
        if (times.size() > 1) {
            EXPECT_NEAR(times[1] - times[0], c.beat, 1e-9);
        }
        EXPECT_NEAR(*slots[0].nextNoteTime - times.back(), c.beat, 1e-9);
        EXPECT_DOUBLE_EQ(multiTempoPass(slots, 1, *slots[0].nextNoteTime, std::nullopt).at(0).volume, c.gain);
    }
}

}  // namespace
}  // namespace norv::test
