// Stretching without a change of pitch, measured on the result: its length
// where the sound ends, its frequency by zero crossings, its level, and where
// clicks land, each against values worked out here from the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "stretch/time_stretch.h"

namespace norv {
namespace {

constexpr double kRate = 48000;
// Frames in a millisecond, 48 at this rate, so that tolerances can be written as times.
constexpr double kMillisecond = kRate / 1000;

std::vector<float> tone(double hz, double seconds, double amplitude) {
    std::vector<float> out(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return out;
}

// First and one past the last frame louder than `threshold`.
std::pair<std::size_t, std::size_t> soundingSpan(const std::vector<float>& x, float threshold) {
    // If nothing is louder than the threshold the result is {size, 0}, with first beyond last.
    std::size_t first = x.size(), last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) <= threshold) continue;
        first = std::min(first, i);
        last = i + 1;
    }
    return {first, last};
}

// The frequency of the strongest component in [from, to) within 40 Hz of
// `near`, Hann-windowed: in steps of 1 Hz, then of 0.01 Hz around the best.
double dominantFrequency(const std::vector<float>& x, std::size_t from, std::size_t to, double near = 440) {
    const std::size_t n = to - from;
    std::vector<double> windowed(n);
    // The window fades both ends to zero, so that a cycle cut off at the edge of the span does not
    // smear its power over the neighbouring frequencies.
    for (std::size_t i = 0; i < n; ++i)
        windowed[i] = x[from + i] * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n));
    // Correlating with both a cosine and a sine and adding the squares makes the result
    // independent of the tone's phase, which a stretch may shift. Any frequency can be asked for,
    // not just the bins of a transform.
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double phase = 2 * std::numbers::pi * hz * static_cast<double>(i) / kRate;
            re += windowed[i] * std::cos(phase);
            im += windowed[i] * std::sin(phase);
        }
        return re * re + im * im;
    };
    auto strongest = [&](double low, double high, double step) {
        // No power is below 0, so the first frequency is always taken; on a tie the lower one
        // stays.
        double best = low, bestPower = -1;
        for (double hz = low; hz <= high; hz += step) {
            const double p = power(hz);
            if (p > bestPower) std::tie(best, bestPower) = std::pair(hz, p);
        }
        return best;
    };
    // 1 Hz steps are fine enough to find the peak: over the 0.75 s measured in the first test, the
    // window's main lobe reaches about 2.7 Hz to each side, and shorter spans widen it.
    const double coarse = strongest(near - 40, near + 40, 1);
    return strongest(coarse - 1, coarse + 1, 0.01);
}

double rmsDb(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(x[i]) * x[i];
    // Ten times the logarithm of the mean square equals twenty times that of the RMS. An
    // all-silent span gives minus infinity, and `to` must be beyond `from`.
    return 10 * std::log10(sum / static_cast<double>(to - from));
}

class EachQuality : public testing::TestWithParam<StretchQuality> {};

TEST_P(EachQuality, AToneStretchedByAQuarterLastsAQuarterLongerAtTheSamePitchAndLevel) {
    const std::vector<float> in = tone(440, 1.0, 0.5);
    const std::vector<float> out = timeStretch(in, kRate, 1.25, GetParam());

    ASSERT_EQ(out.size(), 60000u);
    // Sounding: above -40 dB of the tone's level.
    const auto [first, last] = soundingSpan(out, 0.005f);
    EXPECT_LE(static_cast<double>(first), kMillisecond) << "the sound starts where the input starts";
    EXPECT_NEAR(static_cast<double>(last), 60000, kMillisecond) << "it lasts 1.25 s within 1 ms";
    // Both spans are the middle three fifths of their signal, 12000 to 48000 of 60000 and 9600 to
    // 38400 of 48000, so the edges of the sound do not count and the two levels are comparable.
    EXPECT_NEAR(dominantFrequency(out, 12000, 48000), 440, 1);
    EXPECT_NEAR(rmsDb(out, 12000, 48000), rmsDb(in, 9600, 38400), 0.5);
}

TEST_P(EachQuality, EveryFactorOfTheRangeKeepsThePitch) {
    const std::vector<float> in = tone(440, 1.0, 0.5);
    for (const double ratio : {0.5, 0.8, 1.5, 2.0}) {
        const std::vector<float> out = timeStretch(in, kRate, ratio, GetParam());
        // Rounding, not truncating, gives the expected length, so a product a hair below a whole
        // number does not lose a frame. The factors give 24000, 38400, 72000 and 96000 frames.
        ASSERT_EQ(out.size(), static_cast<std::size_t>(std::lround(48000 * ratio)));
        EXPECT_NEAR(dominantFrequency(out, out.size() / 5, out.size() * 4 / 5), 440, 1) << "factor " << ratio;
    }
}

INSTANTIATE_TEST_SUITE_P(TimeStretch, EachQuality, testing::Values(StretchQuality::Fast, StretchQuality::Best),
                         [](const auto& info) { return info.param == StretchQuality::Fast ? "Fast" : "Best"; });

// Eighth-note clicks at 96 BPM, stretched to 120 BPM (factor 0.8): each
// click's peak lies on the 120 BPM grid of eighths, within `tolerance`.
void expectClicksOnTheGrid(StretchQuality quality, double toleranceMs) {
    const double from = 96, to = 120;
    // An eighth is half a beat, 30 / BPM seconds: 0.3125 s or 15000 frames at 96 BPM, and 0.25 s
    // or 12000 frames at 120. The eight of them take 120000 frames in and 96000 out.
    const double eighth = 30.0 / from;
    std::vector<float> in(static_cast<std::size_t>(8 * eighth * kRate));
    for (int k = 0; k < 8; ++k) in[static_cast<std::size_t>(std::lround(k * eighth * kRate))] = 1.0f;

    const std::vector<float> out = timeStretch(in, kRate, from / to, quality);
    for (int k = 0; k < 8; ++k) {
        const double expected = k * 30.0 / to * kRate;
        // The search reaches 480 frames to each side, far less than the 12000 between clicks, so a
        // neighbour is never taken for this one. The lower bound is clamped because click 0 is
        // expected at frame 0.
        const auto lo = static_cast<std::size_t>(std::max(0.0, expected - 10 * kMillisecond));
        const auto hi = std::min(out.size(), static_cast<std::size_t>(expected + 10 * kMillisecond));
        std::size_t peak = lo;
        for (std::size_t i = lo; i < hi; ++i)
            if (std::abs(out[i]) > std::abs(out[peak])) peak = i;
        EXPECT_NEAR(static_cast<double>(peak), expected, toleranceMs * kMillisecond) << "click " << k;
    }
}

TEST(TimeStretch, TheBestQualityPutsClicksWithinAMillisecondOfTheNewTempo) {
    expectClicksOnTheGrid(StretchQuality::Best, 1);
}

TEST(TimeStretch, TheFastQualityPutsThemWithin3Milliseconds) { expectClicksOnTheGrid(StretchQuality::Fast, 3); }

TEST(TimeStretch, EveryChannelIsStretchedAlike) {
    // The channels differ in pitch and level, so swapped or mixed channels would show in the
    // frequencies measured below. Each has 24000 frames, and 1.5 times that is 36000.
    const std::vector<float> left = tone(440, 0.5, 0.5), right = tone(660, 0.5, 0.25);
    const std::span<const float> channels[] = {left, right};
    const auto out = timeStretch(channels, kRate, 1.5, StretchQuality::Best);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 36000u);
    ASSERT_EQ(out[1].size(), 36000u);
    EXPECT_NEAR(dominantFrequency(out[0], 7200, 28800), 440, 1);
    // The search covers only 40 Hz around its centre, so the default of 440 would never reach 660.
    EXPECT_NEAR(dominantFrequency(out[1], 7200, 28800, 660), 660, 1);
}

TEST(TimeStretch, AFactorOfOneGivesTheFramesBack) {
    const std::vector<float> in = tone(440, 0.1, 0.5);
    // Equality is exact here, sample for sample, with no tolerance for rounding.
    EXPECT_EQ(timeStretch(in, kRate, 1.0, StretchQuality::Fast), in);
    EXPECT_TRUE(timeStretch(std::vector<float>{}, kRate, 1.5, StretchQuality::Fast).empty());
}

}  // namespace
}  // namespace norv

namespace norv {
namespace {

// Frames handed out as they come (a voice plays them while the rest is
// stretched) are never changed by what comes after, and all of them are the
// whole stretch's.
TEST(BlockStretcher, FramesHandedOutAsTheyComeAreTheWholeStretchs) {
    std::vector<float> input(30000);
    // The loudness switches between 0.12 and 0.4 every 3000 frames, which gives the stretch abrupt
    // changes of level to deal with as well as a steady tone.
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(0.4 * std::sin(0.02 * static_cast<double>(i)) * ((i / 3000) % 2 ? 1.0 : 0.3));
    const std::span<const float> channels[] = {input};
    for (const double ratio : {0.8, 1.25, 1.0}) {
        BlockStretcher stretcher(channels, 48000, ratio, StretchQuality::Fast);
        // Each entry is a copy of everything available after one block, so later changes inside
        // the stretcher cannot alter it and would show up in the comparison below.
        std::vector<std::vector<float>> seen;
        while (stretcher.feedBlock()) seen.push_back(stretcher.frames(0));
        ASSERT_TRUE(stretcher.done());
        const std::vector<float> whole = timeStretch(std::span<const float>(input), 48000, ratio, StretchQuality::Fast);
        ASSERT_EQ(stretcher.frames(0), whole) << "ratio " << ratio;
        EXPECT_EQ(stretcher.length(), whole.size());
        for (const std::vector<float>& early : seen) {
            // Only the frames both have are compared, so a snapshot longer than the finished
            // result is not read past its end.
            const std::size_t n = std::min(early.size(), whole.size());
            ASSERT_TRUE(std::equal(early.begin(), early.begin() + static_cast<std::ptrdiff_t>(n), whole.begin()))
                << "ratio " << ratio << ": frames handed out changed later";
        }
        // A factor of 1 is left out: nothing is expected of how many blocks it takes.
        if (ratio != 1.0) EXPECT_GT(seen.size(), 3u) << "given out in several blocks";
    }
}

}  // namespace
}  // namespace norv
