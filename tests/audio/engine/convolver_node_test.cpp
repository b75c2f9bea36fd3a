// ConvolverNode: normalisation against the formula and the channel routing
// for every input/impulse layout, against a direct convolution.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// 300 signal frames and an impulse of 200 give 499 output frames, so 640 covers the whole tail and
// some of the silence after it.
constexpr std::size_t kFrames = 640;
constexpr std::size_t kSignalFrames = 300;  // then silence: the tail must follow

// The channels differ in phase and level, so a wrong routing cannot produce the right sum by
// chance.
float in(std::size_t c, std::size_t i) {
    return i < kSignalFrames ? std::sin(0.07f * static_cast<float>(i) + static_cast<float>(c)) * (c ? 0.5f : 0.9f) : 0.0f;
}
// The factor c + 1 gives each impulse channel its own frequency, and the division makes it decay.
float h(std::size_t c, std::size_t i) { return std::cos(0.3f * static_cast<float>(i * (c + 1))) / static_cast<float>(i + 1); }

// Direct convolution of input channel `ic` with impulse channel `hc`.
double direct(std::size_t ic, std::size_t hc, std::size_t n, std::size_t impulseLength) {
    double sum = 0;
    // The bound k <= n keeps the unsigned n - k from wrapping. Input past frame 300 is zero, which
    // lets the sum run on through the tail.
    for (std::size_t k = 0; k <= n && k < impulseLength; ++k) sum += static_cast<double>(h(hc, k)) * in(ic, n - k);
    return sum;
}

// Expected wiring of one layout. With a four-channel impulse, channels 0 and 1 carry the left
// input to left and right, and channels 2 and 3 do the same for the right input.
struct RoutingCase {
    std::size_t inputChannels, impulseChannels;
    // Pairs (input channel, impulse channel) summed into output L, then R.
    std::vector<std::pair<std::size_t, std::size_t>> left, right;
};

class ConvolverRouting : public ::testing::TestWithParam<RoutingCase> {};

TEST_P(ConvolverRouting, RoutesChannelsAndKeepsTheTail) {
    const auto& c = GetParam();
    constexpr std::size_t kImpulse = 200;
    OfflineAudioContext context(2, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(makeBuffer(c.inputChannels, kSignalFrames, kRate, in));
    auto convolver = context.createConvolver();
    // Comes before the buffer because the Web Audio standard reads this flag when the buffer is
    // set. With scaling on, the output would not match the plain sums below.
    convolver->setNormalize(false);
    convolver->setBuffer(makeBuffer(c.impulseChannels, kImpulse, kRate, h));
    source->connect(convolver);
    convolver->connect(context.destination());
    source->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) {
        double l = 0, r = 0;
        // A side may be the sum of two convolutions, as in a stereo input with a four-channel
        // impulse, where the left output adds input 1 through impulse channel 2.
        for (auto [ic, hc] : c.left) l += direct(ic, hc, n, kImpulse);
        for (auto [ic, hc] : c.right) r += direct(ic, hc, n, kImpulse);
        ASSERT_NEAR(out->getChannelData(0)[n], l, 2e-5) << n;
        ASSERT_NEAR(out->getChannelData(1)[n], r, 2e-5) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ConvolverRouting,
    ::testing::Values(
        // Mono in, mono impulse: mono out, copied to both sides by the destination.
        RoutingCase{1, 1, {{0, 0}}, {{0, 0}}},
        RoutingCase{1, 2, {{0, 0}}, {{0, 1}}},
        RoutingCase{2, 1, {{0, 0}}, {{1, 0}}},
        RoutingCase{2, 2, {{0, 0}}, {{1, 1}}},
        RoutingCase{2, 4, {{0, 0}, {1, 2}}, {{0, 1}, {1, 3}}},
        RoutingCase{1, 4, {{0, 0}, {0, 2}}, {{0, 1}, {0, 3}}}));

// Independent copy of the scaling rule, based on the RMS over all channels together. An RMS of
// 0.0125 at 44100 Hz gives a scale of 0.1, or 0.05 for four channels, where two convolutions add
// up on each side.
double formulaScale(const AudioBuffer& impulse) {
    double sum = 0;
    for (std::size_t c = 0; c < impulse.numberOfChannels(); ++c)
        for (std::size_t i = 0; i < impulse.length(); ++i) sum += std::pow(impulse.getChannelData(c)[i], 2.0);
    double power = std::sqrt(sum / static_cast<double>(impulse.numberOfChannels() * impulse.length()));
    // The floor prevents a division by zero for a silent impulse and limits the boost given to
    // very quiet ones.
    if (power < 0.000125) power = 0.000125;
    double scale = 0.00125 / power * 44100.0 / impulse.sampleRate();
    return impulse.numberOfChannels() == 4 ? scale * 0.5 : scale;
}

class ConvolverNormalization : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ConvolverNormalization, ScalesTheWetSignalByTheFormula) {
    const std::size_t channels = GetParam();
    constexpr std::size_t kImpulse = 64;
    auto impulse = makeBuffer(channels, kImpulse, kRate, h);
    const double scale = formulaScale(*impulse);
    EXPECT_NEAR(convolverNormalizationScale(*impulse), scale, scale * 1e-6);

    OfflineAudioContext context(2, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(makeBuffer(2, kSignalFrames, kRate, in));
    auto convolver = context.createConvolver();
    // Normalisation is left at its default here, so setting the buffer applies the scale.
    convolver->setBuffer(impulse);
    source->connect(convolver);
    convolver->connect(context.destination());
    source->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) {
        double l = direct(0, 0, n, kImpulse);
        // With four channels the left output also receives the right input, through impulse
        // channel 2. The other layouts use impulse channel 0 alone.
        if (channels == 4) l += direct(1, 2, n, kImpulse);
        // The tolerance grows with the scale because rounding errors in the convolution are
        // multiplied by it too.
        ASSERT_NEAR(out->getChannelData(0)[n], scale * l, 1e-5 * scale + 1e-6) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(ImpulseChannels, ConvolverNormalization, ::testing::Values(1u, 2u, 4u));

TEST(ConvolverNormalizationScale, SilentImpulseUsesTheMinimumPower) {
    auto silent = AudioBuffer::create(2, 100, 48000);
    // The minimum power gives a factor of 10, and the rate brings it to 9.1875.
    EXPECT_NEAR(convolverNormalizationScale(*silent), 0.00125 / 0.000125 * 44100.0 / 48000.0, 1e-6);
}

TEST(ConvolverBuffer, RejectsUnsupportedLayoutsAndRates) {
    OfflineAudioContext context(2, 128, kRate);
    auto convolver = context.createConvolver();
    // Three channels match no supported routing, and an impulse at twice the context's rate is
    // refused rather than resampled. Null is a valid argument and must not throw.
    EXPECT_THROW(convolver->setBuffer(AudioBuffer::create(3, 10, kRate)), NotSupportedError);
    EXPECT_THROW(convolver->setBuffer(AudioBuffer::create(2, 10, kRate * 2)), NotSupportedError);
    EXPECT_NO_THROW(convolver->setBuffer(nullptr));
}

}  // namespace
}  // namespace norv::engine::test
