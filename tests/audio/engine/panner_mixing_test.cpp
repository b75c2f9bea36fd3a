// Stereo panner laws, speaker up/down-mixing and fan-out/summing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

constexpr std::size_t kFrames = 512;
constexpr double kHalfPi = std::numbers::pi / 2;

// The two signals differ in frequency, phase and level, so swapped or wrongly mixed sides cannot
// pass for the right ones.
float signal(std::size_t i) { return std::sin(0.05f * static_cast<float>(i)) * 0.8f; }
float other(std::size_t i) { return std::cos(0.031f * static_cast<float>(i)) * 0.5f; }

std::shared_ptr<AudioBuffer> monoSignal() { return makeBuffer(1, kFrames, kRate, [](auto, auto i) { return signal(i); }); }
std::shared_ptr<AudioBuffer> stereoSignal() {
    return makeBuffer(2, kFrames, kRate, [](auto c, auto i) { return c ? other(i) : signal(i); });
}

// Renders input -> gain -> panner -> destination. The input's channel count selects the panner's
// mono or stereo law, and outChannels selects whether the panner's two sides come out as they are
// (2) or are mixed down (1).
std::shared_ptr<AudioBuffer> renderPanned(std::shared_ptr<AudioBuffer> input, float pan, std::size_t outChannels) {
    OfflineAudioContext context(outChannels, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(std::move(input));
    auto gain = context.createGain();  // mono stays mono through a gain
    auto panner = context.createStereoPanner();
    source->connect(gain);
    gain->connect(panner);
    panner->connect(context.destination());
    panner->pan().setValue(pan);
    source->start(0);
    return context.startRendering();
}

class MonoPanLaw : public ::testing::TestWithParam<float> {};

TEST_P(MonoPanLaw, SplitsWithCosineAndSine) {
    const float pan = GetParam();
    const auto out = renderPanned(monoSignal(), pan, 2);
    // Maps pan from -1..1 to an angle of 0 to a quarter turn. At -1 the angle is 0 and all of the
    // signal goes left; at 0 it is pi/4 and each side gets about 0.707, which keeps the summed
    // power constant.
    const double x = (pan + 1.0) / 2.0 * kHalfPi;
    for (std::size_t n = 0; n < kFrames; ++n) {
        ASSERT_NEAR(out->getChannelData(0)[n], signal(n) * std::cos(x), 1e-6) << n;
        ASSERT_NEAR(out->getChannelData(1)[n], signal(n) * std::sin(x), 1e-6) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Pans, MonoPanLaw, ::testing::Values(-1.0f, -0.5f, 0.0f, 0.3f, 1.0f));

class StereoPanLaw : public ::testing::TestWithParam<float> {};

TEST_P(StereoPanLaw, FoldsTheFarSideIntoTheNearSide) {
    const float pan = GetParam();
    const auto out = renderPanned(stereoSignal(), pan, 2);
    for (std::size_t n = 0; n < kFrames; ++n) {
        const double l = signal(n), r = other(n);
        double el, er;
        // Panning left keeps the left side whole and moves the right one over. At -1 the angle is
        // 0, giving l + r on the left and nothing on the right; at 0 it is pi/2, so both sides
        // pass unchanged.
        if (pan <= 0) {
            const double x = (pan + 1.0) * kHalfPi;
            el = l + r * std::cos(x);
            er = r * std::sin(x);
        } else {
            // The mirror case: the right side stays whole and the left one moves over. At 0.6 the
            // left keeps about 0.588 of l and the right gains about 0.809 of it; at 1 the left is
            // silent.
            const double x = pan * kHalfPi;
            el = l * std::cos(x);
            er = r + l * std::sin(x);
        }
        ASSERT_NEAR(out->getChannelData(0)[n], el, 1e-6) << n;
        ASSERT_NEAR(out->getChannelData(1)[n], er, 1e-6) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Pans, StereoPanLaw, ::testing::Values(-1.0f, -0.4f, 0.0f, 0.6f, 1.0f));

TEST(PanAutomation, FollowsThePanRampFrameByFrame) {
    OfflineAudioContext context(2, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(monoSignal());
    auto panner = context.createStereoPanner();
    source->connect(panner);
    panner->connect(context.destination());
    // This event gives the ramp its starting point: a linear ramp runs from the event before it.
    panner->pan().setValueAtTime(-1.0f, 0);
    panner->pan().linearRampToValueAtTime(1.0f, frameTime(400));
    source->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) {
        // Frame 100 expects a pan of -0.5 and frame 200 the centre. The ramp ends at 400, inside a
        // quantum, so that quantum holds both moving and constant pan values; afterwards the last
        // value stays.
        const double pan = n < 400 ? -1.0 + 2.0 * static_cast<double>(n) / 400.0 : 1.0;
        const double x = (pan + 1.0) / 2.0 * kHalfPi;
        ASSERT_NEAR(out->getChannelData(0)[n], signal(n) * std::cos(x), 1e-5) << n;
        ASSERT_NEAR(out->getChannelData(1)[n], signal(n) * std::sin(x), 1e-5) << n;
    }
}

class MixDownToMono : public ::testing::TestWithParam<float> {};

TEST_P(MixDownToMono, StereoPannerIntoAOneChannelDestinationAveragesTheSides) {
    const float pan = GetParam();
    const auto out = renderPanned(monoSignal(), pan, 1);
    // The same angle as in the mono law. The downmix is half the sum of both sides, so the centre
    // gives about 0.707 of the signal and either extreme gives 0.5.
    const double theta = (pan + 1.0) * std::numbers::pi / 4;
    for (std::size_t n = 0; n < kFrames; ++n)
        ASSERT_NEAR(out->getChannelData(0)[n], 0.5 * signal(n) * (std::cos(theta) + std::sin(theta)), 1e-6) << n;
}

INSTANTIATE_TEST_SUITE_P(Pans, MixDownToMono, ::testing::Values(-1.0f, 0.0f, 0.5f, 1.0f));

TEST(Mixing, MonoIntoStereoDestinationIsCopiedToBothSides) {
    OfflineAudioContext context(2, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(monoSignal());
    source->connect(context.destination());
    source->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) {
        // Exact equality: a mono signal is copied to the sides, not scaled.
        ASSERT_EQ(out->getChannelData(0)[n], signal(n));
        ASSERT_EQ(out->getChannelData(1)[n], signal(n));
    }
}

TEST(Mixing, FanOutAndSummingWithMixedChannelCounts) {
    // One mono source feeds two gains; a gain also takes a stereo source, so
    // its output is stereo (mode "max"): mono is copied to both sides and summed.
    OfflineAudioContext context(2, kFrames, kRate);
    auto mono = context.createBufferSource();
    mono->setBuffer(monoSignal());
    auto stereo = context.createBufferSource();
    stereo->setBuffer(stereoSignal());
    auto a = context.createGain();
    auto b = context.createGain();
    a->gain().setValue(0.5f);
    b->gain().setValue(0.25f);
    mono->connect(a);
    mono->connect(b);
    stereo->connect(b);
    a->connect(context.destination());
    b->connect(context.destination());
    mono->start(0);
    stereo->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) {
        const float m = signal(n);
        // The left side of the stereo source is the same signal as the mono one, so this comes to
        // 0.5m + 0.25 * 2m = m. The right side tells the two sources apart.
        ASSERT_NEAR(out->getChannelData(0)[n], 0.5f * m + 0.25f * (m + signal(n)), 1e-6) << n;
        ASSERT_NEAR(out->getChannelData(1)[n], 0.5f * m + 0.25f * (m + other(n)), 1e-6) << n;
    }
}

TEST(Mixing, ANodeSumsExactlyTheInputsSoundingInEachQuantum) {
    // Six sources into one gain, source i a constant 2^i from its start for
    // its length: any sum says which sources it holds. The sounding ones are
    // at the front, the middle, the end or apart in the connection order.
    struct Window {
        std::size_t start, length;
    };
    // Source 1 sounds in frames 200 to 399, source 2 in 300 to 699 and source 5 from 260 to the
    // end, so frame 300 must be 2 + 4 + 32 = 38. Frame 0 holds sources 0 and 3, 1 + 8 = 9, and
    // frame 1 only source 0. Several windows start or end inside a quantum, so a node's set of
    // sounding inputs changes there too.
    const Window windows[] = {{0, 128}, {200, 200}, {300, 400}, {0, 1}, {500, 400}, {260, 764}};
    constexpr std::size_t kLength = 1024;
    OfflineAudioContext context(1, kLength, kRate);
    auto sum = context.createGain();
    sum->connect(context.destination());
    std::vector<std::shared_ptr<AudioBufferSourceNode>> sources;
    for (std::size_t i = 0; i < std::size(windows); ++i) {
        auto source = context.createBufferSource();
        source->setBuffer(constantBuffer(windows[i].length, static_cast<float>(1 << i)));
        source->connect(sum);
        source->start(frameTime(static_cast<double>(windows[i].start)));
        sources.push_back(source);
    }
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kLength; ++n) {
        float expected = 0;
        for (std::size_t i = 0; i < std::size(windows); ++i)
            if (n >= windows[i].start && n < windows[i].start + windows[i].length)
                expected += static_cast<float>(1 << i);
        // The sums are whole numbers of at most 63, which float holds exactly, so no tolerance is
        // needed.
        ASSERT_EQ(out->getChannelData(0)[n], expected) << "frame " << n;
    }
}

TEST(Mixing, DisconnectRemovesOnlyThatPath) {
    OfflineAudioContext context(1, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(monoSignal());
    auto a = context.createGain();
    auto b = context.createGain();
    source->connect(a);
    source->connect(b);
    a->connect(context.destination());
    b->connect(context.destination());
    // Both gains pass the signal unchanged, so the output would be doubled if the path through a
    // were still there, and silent if b's had gone with it.
    source->disconnect(a);
    // The connection is already gone, and removing it again is an error rather than a silent
    // no-op.
    EXPECT_THROW(source->disconnect(a), InvalidAccessError);
    source->start(0);
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) ASSERT_EQ(out->getChannelData(0)[n], signal(n));
}

TEST(Mixing, CyclesAndForeignNodesAreRefused) {
    OfflineAudioContext context(1, kFrames, kRate);
    OfflineAudioContext elsewhere(1, kFrames, kRate);
    auto a = context.createGain();
    auto b = context.createGain();
    a->connect(b);
    // a already feeds b, so this connection would close a loop.
    EXPECT_THROW(b->connect(a), InvalidAccessError);
    EXPECT_THROW(a->connect(elsewhere.createGain()), InvalidAccessError);
    // A buffer source has no input to connect to, which is reported as a bad index rather than as
    // invalid access.
    EXPECT_THROW(a->connect(context.createBufferSource()), IndexSizeError);
}

// The local pointers to source and gain are gone before rendering starts, so the context has to
// keep the voice alive by itself. Callers rely on this when they start a note and keep no
// reference to it.
TEST(Mixing, DroppedVoiceNodesKeepPlayingUntilTheSourceEnds) {
    OfflineAudioContext context(1, kFrames, kRate);
    {
        auto source = context.createBufferSource();
        source->setBuffer(monoSignal());
        auto gain = context.createGain();
        gain->gain().setValue(0.5f);
        source->connect(gain);
        gain->connect(context.destination());
        source->start(0);
    }
    const auto out = context.startRendering();
    for (std::size_t n = 0; n < kFrames; ++n) ASSERT_EQ(out->getChannelData(0)[n], 0.5f * signal(n));
}

}  // namespace
}  // namespace norv::engine::test
