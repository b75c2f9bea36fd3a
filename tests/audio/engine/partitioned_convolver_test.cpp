/*
 * Checks a convolver that works block by block against a plain double-precision sum of products,
 * and against results known without one: a unit impulse, a lone delayed tap, output written over
 * the input, and a reset. Impulses and inputs are mostly seeded noise, so a failure can be
 * repeated. The convolver carries history from one block to the next, so blocks must be fed in
 * order, and each independent run needs a new convolver or a reset.
 */
#include "audio/engine/nodes/partitioned_convolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using norv::engine::PartitionedConvolver;

namespace {

std::vector<float> noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = dist(rng);
    return v;
}

// Feeds the whole input block by block (its length is a multiple of the block).
std::vector<float> convolve(PartitionedConvolver& conv, const std::vector<float>& input) {
    // process reads and writes one whole block per call, so an input that is not a multiple of it
    // would be overrun at the end.
    const std::size_t block = conv.blockSize();
    std::vector<float> out(input.size());
    for (std::size_t at = 0; at < input.size(); at += block)
        conv.process(input.data() + at, out.data() + at);
    return out;
}

double direct(const std::vector<float>& h, const std::vector<float>& x, std::size_t n) {
    double sum = 0.0;
    // The input counts as silent before frame 0, so frame n can use at most n + 1 taps. Without
    // this limit n - k would wrap around, being unsigned.
    const std::size_t taps = std::min(h.size(), n + 1);
    for (std::size_t k = 0; k < taps; ++k) sum += double(h[k]) * double(x[n - k]);
    return sum;
}

struct Case {
    std::size_t impulseLength;
    std::size_t blockSize;
    // The reference costs one product per tap and frame, too slow for every frame of a long
    // impulse. The steps 3 and 11 are odd, so the checked frames still fall on each position
    // within a power-of-two block.
    std::size_t checkEvery;  // reference computed on every checkEvery-th frame
};

class AgainstDirectConvolution : public ::testing::TestWithParam<Case> {};

TEST_P(AgainstDirectConvolution, MatchesWithinFloatPrecision) {
    const Case c = GetParam();
    const std::vector<float> h = noise(c.impulseLength, 1);
    // Long enough for the tail of every partition to reach the output.
    const std::size_t frames = (c.impulseLength + 3 * 8192) / c.blockSize * c.blockSize;
    // The length is rounded down to whole blocks: an impulse of 45000 with blocks of 128 gives
    // 69504 frames.
    const std::vector<float> x = noise(frames, 2);

    PartitionedConvolver conv(h.data(), h.size(), c.blockSize);
    EXPECT_EQ(conv.impulseLength(), c.impulseLength);
    const std::vector<float> y = convolve(conv, x);

    double worst = 0.0, peak = 0.0;
    std::size_t worstAt = 0;
    for (std::size_t n = 0; n < frames; n += c.checkEvery) {
        const double expected = direct(h, x, n);
        peak = std::max(peak, std::abs(expected));
        const double error = std::abs(y[n] - expected);
        if (error > worst) worst = error, worstAt = n;
    }
    // The bound is relative to the loudest expected sample, because the output's level, and float
    // rounding with it, grows with the impulse's length.
    EXPECT_LT(worst, 1e-5 * peak) << "worst at frame " << worstAt << ", peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(ImpulseLengths, AgainstDirectConvolution,
                         ::testing::Values(Case{1, 128, 1}, Case{127, 128, 1}, Case{128, 128, 1},
                                           Case{129, 128, 1}, Case{1500, 128, 1},
                                           Case{20000, 128, 3}, Case{45000, 128, 11},
                                           Case{20000, 256, 3}, Case{3000, 16, 1}),
                         [](const auto& info) {
                             return "h" + std::to_string(info.param.impulseLength) + "_block" +
                                    std::to_string(info.param.blockSize);
                         });

TEST(PartitionedConvolver, UnitImpulseReproducesInput) {
    const float one = 1.0f;
    PartitionedConvolver conv(&one, 1);
    const std::vector<float> x = noise(128 * 40, 3);
    const std::vector<float> y = convolve(conv, x);
    for (std::size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(y[n], x[n], 1e-6) << n;
}

// A lone tap delays and scales the input, wherever in the impulse it lies:
// inside the first block, across partition edges, deep in the largest partitions.
TEST(PartitionedConvolver, DelayedTapDelaysAndScales) {
    for (std::size_t delay : {5u, 128u, 1023u, 1024u, 4100u, 30000u, 70001u}) {
        std::vector<float> h(delay + 1, 0.0f);
        h[delay] = 0.5f;
        PartitionedConvolver conv(h.data(), h.size());
        // Whole blocks of 128, reaching at least 80 blocks past the one the delay falls in: a
        // delay of 5 gives 10240 frames, so the delayed signal is checked well beyond its first
        // frame.
        const std::vector<float> x = noise(delay / 128 * 128 + 128 * 80, 4);
        const std::vector<float> y = convolve(conv, x);
        for (std::size_t n = 0; n < x.size(); ++n) {
            const float expected = n >= delay ? 0.5f * x[n - delay] : 0.0f;
            ASSERT_NEAR(y[n], expected, 1e-6) << "delay " << delay << " frame " << n;
        }
    }
}

TEST(PartitionedConvolver, OutputMayOverwriteInput) {
    const std::vector<float> h = noise(3000, 5);
    const std::vector<float> x = noise(128 * 64, 6);
    PartitionedConvolver separate(h.data(), h.size());
    PartitionedConvolver inPlace(h.data(), h.size());
    const std::vector<float> expected = convolve(separate, x);
    std::vector<float> buffer = x;
    for (std::size_t at = 0; at < buffer.size(); at += 128)
        inPlace.process(buffer.data() + at, buffer.data() + at);
    // Each block's input must be taken in before its output is written. The arithmetic is the same
    // either way, so the results must match exactly.
    EXPECT_EQ(buffer, expected);
}

TEST(PartitionedConvolver, ResetForgetsHistory) {
    const std::vector<float> h = noise(40000, 7);
    const std::vector<float> x = noise(128 * 600, 8);
    PartitionedConvolver fresh(h.data(), h.size());
    PartitionedConvolver used(h.data(), h.size());
    // 333 blocks are 42624 frames, more than the impulse's 40000, so history from the whole
    // impulse's length is there to be forgotten.
    convolve(used, noise(128 * 333, 9));  // stops mid-period of every level
    used.reset();
    EXPECT_EQ(convolve(used, x), convolve(fresh, x));
}

TEST(PartitionedConvolver, RejectsBadArguments) {
    const float h[4] = {1, 2, 3, 4};
    EXPECT_THROW(PartitionedConvolver(h, 0), std::invalid_argument);
    EXPECT_THROW(PartitionedConvolver(nullptr, 4), std::invalid_argument);
    // 100 is not a power of two. 8 is one but is still refused, while blocks of 16 are used above.
    EXPECT_THROW(PartitionedConvolver(h, 4, 100), std::invalid_argument);
    EXPECT_THROW(PartitionedConvolver(h, 4, 8), std::invalid_argument);
}

}  // namespace
