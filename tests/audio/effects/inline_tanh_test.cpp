/*
 * Compares inlineTanh with std::tanh, counting the representable doubles between the two results.
 * A dense grid covers the range where the curve bends, random values cover the other magnitudes,
 * and a short list covers zeros, infinities and NaN.
 */
#include "audio/effects/inline_tanh.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace norv;

namespace {

// Distance in representable doubles (both of the same sign or zero).
std::uint64_t ulpDistance(double a, double b) {
    // Doubles store sign and magnitude, so the bits of negative values run backwards. Subtracting
    // them from the minimum gives one rising scale: -0.0 becomes 0, the same as 0.0, and the
    // smallest negative subnormal becomes -1.
    const auto ordered = [](double v) {
        const auto bits = std::bit_cast<std::int64_t>(v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    const std::int64_t d = ordered(a) - ordered(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

constexpr std::uint64_t kMaxUlps = 2;

}  // namespace

TEST(InlineTanh, MatchesTheLibraryOnADenseGrid) {
    // Steps of 2e-5 over -30..30 cross both shapes' seam at 0.625 and the
    // switch to exactly 1 at 22.
    std::uint64_t worst = 0;
    double worstAt = 0;
    // Counting in integers and multiplying keeps rounding errors from adding up over three million
    // steps.
    for (long i = -1'500'000; i <= 1'500'000; ++i) {
        const double x = static_cast<double>(i) * 2e-5;
        const std::uint64_t d = ulpDistance(inlineTanh(x), std::tanh(x));
        if (d > worst) worst = d, worstAt = x;
    }
    EXPECT_LE(worst, kMaxUlps) << "at x = " << worstAt;
}

TEST(InlineTanh, MatchesTheLibraryAcrossMagnitudes) {
    // Random mantissas at every scale from subnormal to huge, both signs.
    std::mt19937_64 random(7);
    // A fixed seed and a mantissa in [1, 2) give repeatable, finite values even at exponent 1023.
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::uniform_int_distribution<int> exponent(-1074, 1023);
    for (int i = 0; i < 2'000'000; ++i) {
        double x = std::ldexp(mantissa(random), exponent(random));
        if (i % 2) x = -x;
        ASSERT_LE(ulpDistance(inlineTanh(x), std::tanh(x)), kMaxUlps) << "x = " << x;
    }
}

TEST(InlineTanh, EdgeValuesAsTheLibraryGivesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double subnormal = std::numeric_limits<double>::denorm_min();
    for (double x : {0.0, -0.0, subnormal, -subnormal, 1e-300, 0.625, -0.625, 21.999, 22.0, 1e300, -1e300, inf,
                     -inf, std::numeric_limits<double>::max()}) {
        const double got = inlineTanh(x);
        EXPECT_LE(ulpDistance(got, std::tanh(x)), kMaxUlps) << "x = " << x;
        // The distance between 0.0 and -0.0 is zero, so a lost sign has to be checked separately.
        EXPECT_EQ(std::signbit(got), std::signbit(x)) << "x = " << x;
    }
    // At infinity the result must be exactly 1 or -1, without the two steps of tolerance.
    EXPECT_EQ(inlineTanh(inf), 1.0);
    EXPECT_EQ(inlineTanh(-inf), -1.0);
    EXPECT_TRUE(std::isnan(inlineTanh(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isnan(inlineTanh(-std::numeric_limits<double>::quiet_NaN())));
}
