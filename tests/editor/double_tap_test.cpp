/*
 * Feeds presses with a time in milliseconds and an x position into the double-tap detector and
 * checks that a pair counts when it is under 350 ms and under 24 px apart, whatever the previous
 * press itself returned.
 */
#include "editor/double_tap.h"

#include <gtest/gtest.h>

using namespace norv;

TEST(DoubleTap, TimeAndDistanceBoundsAreStrict) {
    const struct {
        double dtMs, dx;
        bool isDoubleTap;
    } table[] = {
        {300, 20, true},   {349.9, 23.9, true}, {350, 0, false},  {0, 24, false},
        {300, -20, true},  {300, -24, false},   {351, 5, false},  {10, 30, false},
    };
    for (const auto& row : table) {
        DoubleTapDetector taps;
        taps.press(10000, 500);
        EXPECT_EQ(taps.press(10000 + row.dtMs, 500 + row.dx), row.isDoubleTap) << row.dtMs << " ms, " << row.dx << " px";
    }
}

TEST(DoubleTap, EachPressIsComparedWithThePreviousOne) {
    DoubleTapDetector taps;
    EXPECT_FALSE(taps.press(10000, 100));
    EXPECT_TRUE(taps.press(10200, 110));
    EXPECT_TRUE(taps.press(10400, 125));  // third press: against the second, not the first
    EXPECT_FALSE(taps.press(10800, 125)); // 400 ms after the third
    EXPECT_TRUE(taps.press(11000, 140));
}

TEST(DoubleTap, AFailedTestStillBecomesThePreviousPress) {
    DoubleTapDetector taps;
    taps.press(10000, 100);
    EXPECT_FALSE(taps.press(10100, 200));  // too far, but remembered
    EXPECT_TRUE(taps.press(10200, 210));
}

TEST(DoubleTap, MemoryStartsAtTimeZeroAndXZero) {
    // A fresh detector compares with time 0 and x 0, so a press at 100 ms and x 10 already counts;
    // the other tests therefore start at 10000 ms.
    DoubleTapDetector early;
    EXPECT_TRUE(early.press(100, 10));
    DoubleTapDetector late;
    EXPECT_FALSE(late.press(5000, 10));
}
