#include "audio/effects/effect_stages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace norv;

namespace {

std::vector<double> alternating(double value, std::size_t n) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = i % 2 ? -value : value;
    return v;
}

std::vector<double> impulse(std::size_t length, std::size_t at = 0, double value = 1) {
    std::vector<double> v(length, 0.0);
    v[at] = value;
    return v;
}

double peakOf(const std::vector<double>& v) {
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::abs(x));
    return peak;
}

const std::vector<double> kMixedSignal{0.0, 0.3, -0.7, 0.05, 1.0, -1.0, 0.999, -0.25, 1.7, -2.2};

}  // namespace

// ---- Compressor

TEST(Compressor, RatioOneOrLessReturnsTheInputAsItIs) {
    for (double ratio : {1.0, 0.5}) {
        EXPECT_EQ(applyCompressor(kMixedSignal, ratio, 100), kMixedSignal) << "ratio " << ratio;
        EXPECT_EQ(applyCompressor(kMixedSignal, ratio, 40), kMixedSignal) << "ratio " << ratio;
    }
}

TEST(Compressor, GainPullsTheRmsTowardsPointThree) {
    struct Case {
        double level;  // the list alternates +level, -level, so its RMS is level
        double ratio;
        double mix;
        double expectedFactor;
    };
    const Case cases[] = {
        {0.1, 8, 100, 3.0},    // quiet slice raised to RMS 0.3
        {0.6, 8, 100, 0.5},    // loud slice lowered
        {0.5, 4.5, 100, 0.8},  // half strength: 1 + 0.5 * (0.6 - 1)
        {0.5, 4.5, 50, 0.9},   // blended half and half with the dry signal
        {0.1, 8, 0, 1.0},      // mix 0 keeps the dry signal
    };
    for (const Case& c : cases) {
        const auto in = alternating(c.level, 64);
        const auto out = applyCompressor(in, c.ratio, c.mix);
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_DOUBLE_EQ(out[i], in[i] * c.expectedFactor)
                << "level " << c.level << " ratio " << c.ratio << " mix " << c.mix << " at " << i;
    }
}

TEST(Compressor, RatioEightGivesAnRmsOfPointThreeWithoutLimiting) {
    std::vector<double> quiet(1000, 0.0);
    quiet[10] = 0.01;  // one click in silence: RMS far below 0.3
    const auto out = applyCompressor(quiet, 8, 100);
    double sum = 0;
    for (double x : out) sum += x * x;
    EXPECT_NEAR(std::sqrt(sum / out.size()), 0.3, 1e-12);
    EXPECT_GT(out[10], 9.0);  // nothing holds the result within -1..1
}

TEST(Compressor, SilentAndEmptyListsPassUnchanged) {
    const std::vector<double> silent(32, 0.0);
    EXPECT_EQ(applyCompressor(silent, 8, 100), silent);
    EXPECT_TRUE(applyCompressor(std::vector<double>{}, 8, 100).empty());
}

// ---- Overdrive

TEST(Overdrive, DriveSetsTheGainBeforeTanh) {
    struct Case {
        double drive;
        double mix;
        double inputGain;
    };
    const Case cases[] = {{0, 100, 1}, {100, 100, 11}, {50, 100, 6}, {50, 25, 6}};
    for (const Case& c : cases) {
        const auto out = applyOverdrive(kMixedSignal, c.drive, c.mix);
        ASSERT_EQ(out.size(), kMixedSignal.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double x = kMixedSignal[i];
            const double expected = x * (1 - c.mix / 100) + std::tanh(c.inputGain * x) * (c.mix / 100);
            ASSERT_DOUBLE_EQ(out[i], expected) << "drive " << c.drive << " mix " << c.mix << " x " << x;
        }
    }
}

// ---- Decimator

TEST(Decimator, RoundsHalvesTowardsPositiveInfinity) {
    struct Case {
        double in;
        double expected;
    };
    const Case cases[] = {
        {0.5, 1},   {1.5, 2},   {2.5, 3},   {-0.5, 0},  {-1.5, -1}, {-2.5, -2},
        {1.4, 1},   {-1.6, -2}, {3.0, 3},   {-3.0, -3},
        {0.49999999999999994, 0},  // floor(v + 0.5) would give 1 here
        {-0.49999999999999994, 0},
        {-1e-300, 0},  {1e-300, 0}, {-0.0, 0},
        // Near and past 2^51, where halves are still representable, and 2^52.
        {2251799813685247.5, 2251799813685248.0}, {-2251799813685247.5, -2251799813685247.0},
        {2251799813685248.5, 2251799813685249.0}, {4503599627370496.0, 4503599627370496.0},
        {1e300, 1e300}, {-1e300, -1e300},
    };
    for (const Case& c : cases) EXPECT_EQ(roundHalfUp(c.in), c.expected) << c.in;
    EXPECT_EQ(roundHalfUp(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(roundHalfUp(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Decimator, QuantisesToStepsOfOneOverTwoToTheBits) {
    struct Case {
        double bits;
        double mix;
        double in;
        double expected;
    };
    const double step16 = 1.0 / 65536;
    const Case cases[] = {
        {2, 100, 0.125, 0.25},     // half a step of 1/4 goes up
        {2, 100, -0.125, 0.0},     // and towards +infinity below zero too
        {2, 100, -0.375, -0.25},
        {2, 100, 0.3, 0.25},
        {2, 100, 0.9, 1.0},
        {16, 100, 1.5 * step16, 2 * step16},
        {16, 100, -1.5 * step16, -1 * step16},
        {16, 100, 0.25 * step16, 0.0},
        {2, 50, 0.125, 0.1875},    // half dry 0.125, half quantised 0.25
        // Depths that are not whole: steps of 2^-2.5, 0.3 x 2^2.5 = 1.697 -> 2.
        {2.5, 100, 0.3, 2 / std::pow(2.0, 2.5)},
    };
    for (const Case& c : cases) {
        const auto out = applyDecimator(std::vector<double>{c.in}, c.bits, c.mix);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], c.expected) << "bits " << c.bits << " mix " << c.mix << " in " << c.in;
    }
}

// ---- Reverb

TEST(Reverb, EchoTableOfTheShortMode) {
    // 0.025 s at 44100 Hz: floor(1102.5) = 1102 frames between echoes.
    const auto out = applyReverb(impulse(5000), ReverbMode::Short, 100, 44100);
    std::vector<double> expected(5000, 0.0);
    expected[0] = 1;
    expected[1102] = 0.25;
    expected[2204] = 0.0625;
    expected[3306] = 0.015625;
    EXPECT_EQ(out, expected);  // peak 1 is not above 1: no scaling
}

TEST(Reverb, EchoTableOfTheLongModeAndOtherModes) {
    // 0.08 s at 48000 Hz: 3840 frames; twelve echoes of 0.65^k, the input only
    // (no feedback: an echo is not echoed again).
    const std::size_t delay = 3840;
    const std::size_t length = 12 * delay + 1;
    std::vector<double> expected(length, 0.0);
    expected[0] = 1;
    for (int k = 1; k <= 12; ++k) expected[k * delay] = std::pow(0.65, k);
    const auto out = applyReverb(impulse(length), ReverbMode::Long, 100, 48000);
    ASSERT_EQ(out.size(), length);
    for (std::size_t i = 0; i < length; ++i) ASSERT_DOUBLE_EQ(out[i], expected[i]) << "at " << i;
}

TEST(Reverb, EchoesPastTheLastFrameAreDropped) {
    // The list keeps its length; the twelfth echo would land on frame 46080.
    const auto out = applyReverb(impulse(12 * 3840), ReverbMode::Long, 100, 48000);
    ASSERT_EQ(out.size(), 12u * 3840);
    EXPECT_DOUBLE_EQ(out[11 * 3840], std::pow(0.65, 11));

    const auto nearEnd = applyReverb(impulse(3000, 2000, 0.5), ReverbMode::Short, 100, 44100);
    EXPECT_EQ(nearEnd, impulse(3000, 2000, 0.5));
}

TEST(Reverb, ListShorterThanOneDelayIsUnchanged) {
    // 1000 frames at 44100 Hz is under 25 ms.
    std::vector<double> in(1000);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = std::sin(0.05 * i) * 0.9;
    EXPECT_EQ(applyReverb(in, ReverbMode::Short, 100, 44100), in);
    const auto blended = applyReverb(in, ReverbMode::Short, 30, 44100);
    for (std::size_t i = 0; i < in.size(); ++i) ASSERT_DOUBLE_EQ(blended[i], in[i]);
}

TEST(Reverb, WetPeakAboveOneIsScaledToExactlyOne) {
    // A constant 0.9 builds up to 0.9 * (1 + 0.25 + 0.0625 + 0.015625) = 1.1953125.
    for (double level : {0.9, -0.9}) {
        const auto out = applyReverb(std::vector<double>(4000, level), ReverbMode::Short, 100, 44100);
        EXPECT_EQ(peakOf(out), 1.0) << level;
        EXPECT_EQ(out[3999], level > 0 ? 1.0 : -1.0);
        EXPECT_DOUBLE_EQ(out[0], level / 1.1953125);
        EXPECT_DOUBLE_EQ(out[1500], level * 1.25 / 1.1953125);
    }
    // The scaling applies to the wet signal before the blend.
    const auto half = applyReverb(std::vector<double>(4000, 0.9), ReverbMode::Short, 50, 44100);
    EXPECT_DOUBLE_EQ(half[3999], 0.9 * 0.5 + 1.0 * 0.5);
    EXPECT_DOUBLE_EQ(half[0], 0.9 * 0.5 + 0.9 / 1.1953125 * 0.5);
}

TEST(Stages, EmptyListsStayEmpty) {
    const std::vector<double> empty;
    EXPECT_TRUE(applyOverdrive(empty, 50, 100).empty());
    EXPECT_TRUE(applyDecimator(empty, 4, 100).empty());
    EXPECT_TRUE(applyReverb(empty, ReverbMode::Long, 50, 48000).empty());
}
