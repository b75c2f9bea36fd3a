// Editing the current pattern: completion for the shown rows, the step cycle,
// flags and the audibility rule, step count, tempo text and Clear.
#include <gtest/gtest.h>

#include "sequencer/scenes/pattern_editing.h"
#include "sequencer_fixture.h"

namespace norv::test {
namespace {

// Sizes count stored entries, not the highest step. Row 1 gets the 16 shown steps, with the flame
// at 3 among them, and keeps the one at 20, which makes 17. Row 5 has no slice, so completion
// leaves its single entry alone.
TEST(PatternCompletion, GivesShownRowsEveryStepAndKeepsWhatIsStored) {
    State s = recordWithSlices(2);
    (*currentPattern(s))[1][3] = StepState::Flame;
    (*currentPattern(s))[1][20] = StepState::Trigger;  // beyond the step count
    (*currentPattern(s))[5][0] = StepState::Trigger;   // a position without a slice
    completePattern(s);

    const PatternMap& p = *currentPattern(s);
    ASSERT_EQ(p.at(0).size(), 16u);
    ASSERT_EQ(p.at(1).size(), 17u);
    EXPECT_EQ(p.at(0).at(15), StepState::Empty);
    EXPECT_EQ(p.at(1).at(3), StepState::Flame);
    EXPECT_EQ(p.at(1).at(20), StepState::Trigger);
    EXPECT_EQ(p.at(5).size(), 1u);
    EXPECT_EQ(currentPattern(s), s.scenes[0].pattern) << "the grid edits scene 0 itself";
}

// Rows need a sample and a slice at once. With either one gone the map stays empty, without even
// rows of empty steps.
TEST(PatternCompletion, AddsNoRowWithoutASampleOrWithoutSlices) {
    State noSample = recordWithSlices(3);
    noSample.audioBuffer.reset();
    State noSlices = recordWithSlices(0);
    for (State* s : {&noSample, &noSlices}) {
        completePattern(*s);
        EXPECT_TRUE(currentPattern(*s)->empty());
    }
}

TEST(StepCycle, GoesEmptyTriggerFlameAndBack) {
    State s = recordWithSlices(1);
    completePattern(s);
    // The fourth value goes one past a full cycle, so the wrap from Empty back to Trigger is
    // covered. The returned state must match the one stored in scene 0.
    const StepState expected[] = {StepState::Trigger, StepState::Flame, StepState::Empty, StepState::Trigger};
    for (StepState next : expected) {
        EXPECT_EQ(cycleStep(s, 0, 4), next);
        EXPECT_EQ(stepAt(*s.scenes[0].pattern, 0, 4), next);
    }
}

// Row 0 has no entry at first, which reads as off, so the first toggle gives true. Row 3 takes a
// flag although there is just one slice.
TEST(Flags, ToggleFromOffWhenMissing) {
    State s = recordWithSlices(1);
    EXPECT_TRUE(toggleMute(s, 0));
    EXPECT_FALSE(toggleMute(s, 0));
    EXPECT_TRUE(toggleSolo(s, 3));
    EXPECT_TRUE(flagAt(*s.scenes[0].solo, 3));
}

struct AudibilityCase {
    const char* name;
    FlagMap mute;
    FlagMap solo;
    std::vector<bool> audible;  // rows 0, 1, 2
};

class AudibilityRule : public ::testing::TestWithParam<AudibilityCase> {};

// A row sounds when it is not muted and either no solo flag is on or its own is. In MuteBeatsSolo
// rows 0 and 2 are soloed: row 1 lacks a solo, row 2 is muted, and row 0 alone remains. A solo on
// row 9 still counts, though no slice stands there.
TEST_P(AudibilityRule, DecidesWhichRowsSound) {
    State s = recordWithSlices(3);
    *currentMute(s) = GetParam().mute;
    *currentSolo(s) = GetParam().solo;
    for (int row = 0; row < 3; ++row) EXPECT_EQ(rowAudible(s, row), GetParam().audible[row]) << "row " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AudibilityRule,
    ::testing::Values(AudibilityCase{"NoFlags", {}, {}, {true, true, true}},
                      AudibilityCase{"MuteSilencesItsRow", {{1, true}}, {}, {true, false, true}},
                      AudibilityCase{"FlagsSetOffCountAsOff", {{1, false}}, {{0, false}}, {true, true, true}},
                      AudibilityCase{"SoloKeepsOnlyItsRow", {}, {{2, true}}, {false, false, true}},
                      AudibilityCase{"MuteBeatsSolo", {{2, true}}, {{2, true}, {0, true}}, {true, false, false}},
                      AudibilityCase{"SoloBeyondTheSlicesSilencesAll", {}, {{9, true}}, {false, false, false}}),
    [](const auto& info) { return info.param.name; });

// Lowering the count hides steps without erasing them, so the trigger at 12 outlasts a completion
// at 8 steps. Position 12 lies outside 0 to 7 and returns to 0, while position 5 fits and stays.
TEST(StepCount, HidesAndBringsBackStepsAndResetsAPositionBeyondIt) {
    State s = recordWithSlices(1);
    completePattern(s);
    (*currentPattern(s))[0][12] = StepState::Trigger;
    s.sequencerPosition = 12;
    setStepCount(s, 8);
    completePattern(s);
    EXPECT_EQ(s.sequencerPosition, 0);
    EXPECT_EQ(s.scenes[0].stepCount, 8);
    setStepCount(s, 16);
    EXPECT_EQ(stepAt(*currentPattern(s), 0, 12), StepState::Trigger);

    s.sequencerPosition = 5;
    setStepCount(s, 8);
    EXPECT_EQ(s.sequencerPosition, 5);
}

struct TempoCase {
    const char* text;
    double bpm;  // the tempo afterwards, from 120
};

class TempoText : public ::testing::TestWithParam<TempoCase> {};

// Both ends of the range count, and text that fails leaves 120 in place. The whole text must be a
// number without a fraction: reading just the front of "90.5" would give 90.
TEST_P(TempoText, IsTakenFrom40To300AndOtherwiseIgnored) {
    State s = recordWithSlices(0);
    applyTempoText(s, GetParam().text);
    EXPECT_EQ(currentSceneOf(s).bpm, GetParam().bpm);
    EXPECT_EQ(s.scenes[0].bpm, GetParam().bpm);
}

INSTANTIATE_TEST_SUITE_P(Typed, TempoText,
                         ::testing::Values(TempoCase{"9", 120}, TempoCase{"90", 90}, TempoCase{"990", 120},
                                           TempoCase{"40", 40}, TempoCase{"39", 120}, TempoCase{"300", 300},
                                           TempoCase{"301", 120}, TempoCase{"", 120}, TempoCase{"9a", 120},
                                           TempoCase{"-90", 120}, TempoCase{"90.5", 120}));

TEST(ClearShownRows, EmptiesTheRowsOfTheSlicesOnlyAndKeepsFlags) {
    State s = recordWithSlices(2);
    completePattern(s);
    fillRow(s.scenes[0], 0, StepState::Trigger);  // steps up to 31, 16 shown
    (*currentPattern(s))[4][2] = StepState::Flame;
    (*currentMute(s))[1] = true;
    // At 8 steps, 8 to 31 are hidden when the clear runs. Going back to 16 and completing again
    // would reveal any that survived, and a row still holding 16 to 31 would count more than 16
    // entries.
    setStepCount(s, 8);
    clearShownRows(s, s.currentScene);
    setStepCount(s, 16);
    completePattern(s);

    for (int step = 0; step < 16; ++step) EXPECT_EQ(stepAt(*currentPattern(s), 0, step), StepState::Empty);
    EXPECT_EQ(currentPattern(s)->at(0).size(), 16u) << "hidden steps go with the row";
    EXPECT_EQ(stepAt(*currentPattern(s), 4, 2), StepState::Flame);
    EXPECT_TRUE(flagAt(*currentMute(s), 1));
}

}  // namespace
}  // namespace norv::test
