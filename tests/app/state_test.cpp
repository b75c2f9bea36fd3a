/*
 * Checks that the pattern reached through the state is scene 0's own map, and not scene 1's.
 */
#include "app/state.h"

#include <gtest/gtest.h>

using namespace norv;

TEST(StateRecord, AliasedSceneMapsAreTheScenesOwn) {
    State s;
    aliasScene(s, 0);
    (*s.sequencerPattern)[0][3] = StepState::Trigger;
    EXPECT_EQ(stepAt(*s.scenes[0].pattern, 0, 3), StepState::Trigger);
    EXPECT_EQ(stepAt(*s.scenes[1].pattern, 0, 3), StepState::Empty);
}
