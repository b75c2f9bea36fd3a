/*
 * Checks the arithmetic behind the rack's knobs and pedal switches on plain values, with no
 * window. The knob table comes first, then the steps that turn a drag, a wheel turn or a value
 * into a new value or an angle, and last the way control values are written into Effects and read
 * back. Most cases sit in tables whose rows carry input and expected result, and the failure text
 * names the row. No state passes from one test to the next, since the Effects used are made fresh
 * inside each one.
 */
#include "effects/rack_logic.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace norv;

namespace {

// The three ranges behave differently under a gesture: ratio spans 7 (1 to 8), depth 14 (2 to 16)
// and mix 100 (0 to 100), so one pixel or one wheel step is worth a different part of each.
const KnobSpec& ratio() { return knobSpec(KnobId::CompRatio); }
const KnobSpec& depth() { return knobSpec(KnobId::DecimBits); }
const KnobSpec& mix() { return knobSpec(KnobId::CompMix); }

}  // namespace

// Depth alone starts at its maximum, 16; the other knobs start at their minimum. Four knobs share
// the caption "Mix", so the accessible name is what tells them apart.
TEST(KnobTable, NamesBoundsAndStartValues) {
    struct Row {
        KnobId id;
        // Held as std::string so that the comparisons below go by text, never by pointer.
        std::string name, display, caption, accessible;
        double min, max, start;
        bool percent;
    };
    const Row rows[] = {
        {KnobId::CompRatio, "compRatio", "compRatioVal", "Ratio", "Comp Ratio", 1, 8, 1, false},
        {KnobId::CompMix, "compMix", "compMixVal", "Mix", "Comp Mix", 0, 100, 0, true},
        {KnobId::DecimBits, "decimBits", "decimBitsVal", "Depth", "Bits Depth", 2, 16, 16, false},
        {KnobId::DecimMix, "decimMix", "decimMixVal", "Mix", "Bits Mix", 0, 100, 0, true},
        {KnobId::OverDrive, "overDrive", "overDriveVal", "Drive", "Drive Drive", 0, 100, 0, true},
        {KnobId::OverMix, "overMix", "overMixVal", "Mix", "Drive Mix", 0, 100, 0, true},
        {KnobId::ReverbMix, "reverbMix", "reverbMixVal", "Mix", "Reverb Mix", 0, 100, 0, true},
    };
    for (const Row& r : rows) {
        const KnobSpec& s = knobSpec(r.id);
        SCOPED_TRACE(r.name);
        EXPECT_EQ(s.name, r.name);
        EXPECT_EQ(s.displayName, r.display);
        EXPECT_EQ(s.caption, r.caption);
        EXPECT_EQ(s.accessibleName, r.accessible);
        EXPECT_EQ(s.minimum, r.min);
        EXPECT_EQ(s.maximum, r.max);
        EXPECT_EQ(s.start, r.start);
        EXPECT_EQ(s.percent, r.percent);
    }
}

// Rounding does not clamp: 0.26 in [0.5, 9] becomes 0.3, which lies below the minimum. Keeping a
// value inside its bounds is a separate step, tested with the drag.
TEST(KnobArithmetic, QuantisesToWholeNumbersOnlyForWholeBoundsMoreThanOneApart) {
    struct Case {
        double value, min, max, expected;
    };
    const Case cases[] = {
        {1.49, 1, 8, 1}, {1.5, 1, 8, 2}, {37.4, 0, 100, 37}, {15.6, 2, 16, 16},
        {0.46, 0, 1, 0.5},      // bounds only 1 apart: tenths
        {2.34, 2, 3, 2.3},      // likewise
        {0.74, 0, 1.5, 0.7},    // a bound that is not whole: tenths
        {0.26, 0.5, 9, 0.3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(quantiseKnobValue(c.value, c.min, c.max), c.expected)
            << c.value << " in [" << c.min << ", " << c.max << "]";
}

TEST(KnobArithmetic, AngleSweepsFromDownLeftThroughUpToDownRight) {
    for (const KnobSpec& s : knobSpecs()) {
        SCOPED_TRACE(s.name);
        EXPECT_DOUBLE_EQ(knobAngleDegrees(s.minimum, s.minimum, s.maximum), -135);
        // The middle of the ratio is 4.5, a value no drag can leave behind, so the angle must come
        // from the value as given and not from a rounded one.
        EXPECT_DOUBLE_EQ(knobAngleDegrees((s.minimum + s.maximum) / 2, s.minimum, s.maximum), 0);
        EXPECT_DOUBLE_EQ(knobAngleDegrees(s.maximum, s.minimum, s.maximum), 135);
    }
    // A quarter of the 270 degree sweep: -135 + 0.25 * 270 = -67.5.
    EXPECT_DOUBLE_EQ(knobAngleDegrees(25, 0, 100), -67.5);
}

// The new value is start + dyUp * range / 150, then clamped and rounded. For the ratio, 10 pixels
// give 1 + 10 * 7 / 150 = 1.47, which rounds to 1, and 11 pixels give 1.51, which rounds to 2.
TEST(KnobArithmetic, DragCoversTheRangeIn150PixelsUpwardClampedAndQuantised) {
    struct Case {
        const KnobSpec* spec;
        double start, dyUp, expected;
    };
    const Case cases[] = {
        {&mix(), 0, 75, 50},     {&mix(), 0, 150, 100},   {&mix(), 0, 900, 100}, {&mix(), 50, -75, 0},
        {&mix(), 50, -500, 0},   {&mix(), 20, 1.4, 21},   {&mix(), 20, 0.7, 20}, {&ratio(), 1, 150.0 / 7, 2},
        {&ratio(), 1, 10, 1},    {&ratio(), 1, 11, 2},    {&ratio(), 1, 75, 5},  {&depth(), 16, -150, 2},
        {&depth(), 16, -75, 9},
    };
    for (const Case& c : cases) {
        const double y0 = 400;
        // Window y grows downward, so moving up by dyUp means a smaller y than the one pressed at.
        EXPECT_DOUBLE_EQ(knobDragValue(*c.spec, c.start, y0, y0 - c.dyUp), c.expected)
            << c.spec->name << " from " << c.start << " moved up " << c.dyUp;
    }
}

// A hundredth of the ratio's range is only 0.07, and 1.07 would round straight back to 1. The
// least step of 1 is what lets the wheel move the ratio and the depth at all.
TEST(KnobArithmetic, WheelMovesAHundredthOfTheRangeButAtLeastOneWholeStep) {
    struct Case {
        const KnobSpec* spec;
        double value;
        bool up;
        double expected;
    };
    const Case cases[] = {
        {&mix(), 40, true, 41},    {&mix(), 40, false, 39},    {&mix(), 100, true, 100}, {&mix(), 0, false, 0},
        {&ratio(), 1, true, 2},    {&ratio(), 3, false, 2},    {&ratio(), 8, true, 8},   {&depth(), 16, false, 15},
        {&depth(), 2, false, 2},   {&depth(), 9, true, 10},
        // A control restored with tenths comes back to whole steps.
        {&ratio(), 3.4, true, 4},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(knobWheelValue(*c.spec, c.value, c.up), c.expected)
            << c.spec->name << " at " << c.value << (c.up ? " up" : " down");
}

// The ratio keeps one decimal even when whole. The other knobs tried here show a rounded whole
// number, so 36.6 reads 37.
TEST(KnobSettings, DisplayTexts) {
    EXPECT_EQ(knobDisplayText(KnobId::CompRatio, 1), "1.0");
    EXPECT_EQ(knobDisplayText(KnobId::CompRatio, 2), "2.0");
    EXPECT_EQ(knobDisplayText(KnobId::CompRatio, 3.4), "3.4");
    EXPECT_EQ(knobDisplayText(KnobId::CompMix, 37), "37");
    EXPECT_EQ(knobDisplayText(KnobId::DecimBits, 16), "16");
    EXPECT_EQ(knobDisplayText(KnobId::ReverbMix, 100), "100");
    EXPECT_EQ(knobDisplayText(KnobId::ReverbMix, 36.6), "37");
}

// Comparing the whole Effects, not one field, also catches a knob that writes into a neighbour's
// setting. The reverb mix is stored at half its control value, so 37 is written as 18.5 and must
// read back as 37.
TEST(KnobSettings, EachKnobWritesItsOwnSettingOnly) {
    struct Case {
        KnobId id;
        double control;
        std::function<void(Effects&)> expect;
    };
    const Case cases[] = {
        {KnobId::CompRatio, 3.4, [](Effects& e) { e.compressor.ratio = 3.4; }},
        {KnobId::CompMix, 55, [](Effects& e) { e.compressor.mix = 55; }},
        {KnobId::DecimBits, 5, [](Effects& e) { e.decimator.bits = 5; }},
        {KnobId::DecimMix, 12, [](Effects& e) { e.decimator.mix = 12; }},
        {KnobId::OverDrive, 99, [](Effects& e) { e.overdrive.drive = 99; }},
        {KnobId::OverMix, 1, [](Effects& e) { e.overdrive.mix = 1; }},
        {KnobId::ReverbMix, 100, [](Effects& e) { e.reverb.mix = 50; }},
        {KnobId::ReverbMix, 37, [](Effects& e) { e.reverb.mix = 18.5; }},
        {KnobId::ReverbMix, 1, [](Effects& e) { e.reverb.mix = 0.5; }},
    };
    for (const Case& c : cases) {
        Effects written, expected;
        written.bypass = expected.bypass = true;  // a setting is written whatever the bypass
        writeKnobSetting(written, c.id, c.control);
        c.expect(expected);
        EXPECT_EQ(written, expected) << knobSpec(c.id).name << " = " << c.control;
        EXPECT_DOUBLE_EQ(knobControlValue(written, c.id), c.control) << knobSpec(c.id).name;
    }
}

TEST(PedalSwitches, FlipOnlyTheirOwnEffectAndNothingWhileBypassed) {
    const char* names[] = {"compressor", "decimator", "overdrive", "reverb"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Effects fx;
        EXPECT_TRUE(pedalLampLit(fx, name));
        ASSERT_TRUE(flipEffect(fx, name));
        EXPECT_FALSE(pedalLampLit(fx, name));
        // The bools add up as 0 or 1. With its own lamp already seen dark, a sum of 3 proves the
        // other three effects were left on.
        int enabledCount = fx.compressor.enabled + fx.decimator.enabled + fx.overdrive.enabled + fx.reverb.enabled;
        EXPECT_EQ(enabledCount, 3);

        Effects bypassed;
        bypassed.bypass = true;
        // A copy to compare with: a refused flip must leave no trace, not merely return false.
        const Effects before = bypassed;
        EXPECT_FALSE(flipEffect(bypassed, name));
        EXPECT_EQ(bypassed, before);
        EXPECT_FALSE(pedalLampLit(bypassed, name)) << "every lamp is dark while bypassed";
    }
    // An unknown name is refused in the same way: nothing flips and its lamp counts as dark.
    Effects fx;
    EXPECT_FALSE(flipEffect(fx, "chorus"));
    EXPECT_EQ(fx, Effects{});
    EXPECT_FALSE(pedalLampLit(fx, "chorus"));
}
