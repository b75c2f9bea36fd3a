// The output stage: the send law, the generated impulse, and a stage built
// once per context.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/engine/nodes/convolver_node.h"
#include "audio/engine/nodes/gain_node.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

// One row of the send table: two switches and a mix in percent go in, the expected gains come out.
// A mix of 20 gives wet 20 / 100 = 0.2 and dry 1 - 0.2 = 0.8.
struct SendCase {
    const char* name;
    bool enabled, bypass;
    double mix;
    double wet, dry;
};

TEST(ReverbSendLaw, Table) {
    // A mix that is not a number must count as 0. If it reached the gains, the comparisons below
    // would fail, since NaN equals nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SendCase cases[] = {
        {"defaults", true, false, 0, 0, 1},
        {"mix 20", true, false, 20, 0.2, 0.8},
        {"largest mix", true, false, 50, 0.5, 0.5},
        {"no mix value", true, false, nan, 0, 1},
        {"reverb off", false, false, 50, 0, 1},
        {"bypass on", true, true, 50, 0, 1},
        {"both", false, true, 50, 0, 1},
    };
    for (const SendCase& c : cases) {
        // A fresh record for each row, so no switch carries over from the row before.
        Effects effects;
        effects.reverb.enabled = c.enabled;
        effects.reverb.mix = c.mix;
        effects.bypass = c.bypass;
        const ReverbSends sends = reverbSendGains(effects);
        EXPECT_DOUBLE_EQ(sends.wet, c.wet) << c.name;
        EXPECT_DOUBLE_EQ(sends.dry, c.dry) << c.name;
    }
}

class OutputStageTest : public VoiceTest {
protected:
    // Both readers ask for the stage at each call, so they follow a stage rebuilt by a second
    // SetUp.
    static float dry() { return outputStage().reverbDryGainNode->gain().value(); }
    static float wet() { return outputStage().reverbWetGainNode->gain().value(); }
};

TEST_F(OutputStageTest, SendGainsFollowTheEffectsAndGiveTheDrySoundBackWhenOff) {
    EXPECT_EQ(dry(), 1.0f);
    EXPECT_EQ(wet(), 0.0f);

    state.effects.reverb.mix = 50;
    updateReverbMix(state.effects);
    EXPECT_EQ(dry(), 0.5f);
    EXPECT_EQ(wet(), 0.5f);

    state.effects.reverb.enabled = false;  // the reverb lamp switched off
    updateReverbMix(state.effects);
    EXPECT_EQ(dry(), 1.0f);
    EXPECT_EQ(wet(), 0.0f);

    state.effects.reverb.enabled = true;
    state.effects.bypass = true;
    updateReverbMix(state.effects);
    // The new mix must not open the wet send while bypass holds; it is heard once bypass is
    // lifted, as 0.7 dry and 0.3 wet.
    state.effects.reverb.mix = 30;  // the Mix knob moved under bypass
    updateReverbMix(state.effects);
    EXPECT_EQ(dry(), 1.0f);
    EXPECT_EQ(wet(), 0.0f);

    state.effects.bypass = false;
    updateReverbMix(state.effects);
    EXPECT_FLOAT_EQ(dry(), 0.7f);
    EXPECT_FLOAT_EQ(wet(), 0.3f);
}

TEST_F(OutputStageTest, StageIsBuiltOncePerContext) {
    // A copy, not a reference: it keeps the first nodes, so the comparison after the second init
    // can tell a rebuilt stage from a kept one.
    const OutputStage before = outputStage();
    ASSERT_TRUE(before.reverbDryGainNode && before.reverbWetGainNode && before.reverbConvolverNode &&
                before.recordTapNode);
    initReverbNodes();
    EXPECT_EQ(outputStage().reverbConvolverNode, before.reverbConvolverNode);
    EXPECT_EQ(&initAudioContext(), offline.get());
    EXPECT_EQ(outputStage().recordTapNode->gain().value(), 1.0f);
    EXPECT_EQ(outputStage().reverbConvolverNode->buffer()->numberOfChannels(), 2u);
    EXPECT_TRUE(outputStage().reverbConvolverNode->normalize());
}

// With the largest mix a voice is heard half dry and half through the
// convolver, each side convolved with its own channel of the impulse.
TEST_F(OutputStageTest, WetSendIsConvolvedWithTheNormalisedImpulse) {
    addSlice(0, 64)->pan = 0;
    playSlice(0);
    const auto dryOnly = render();  // the defaults: dry 1, wet 0

    // The mixed take starts from a reset record and a new stage, so that it differs from the dry
    // take in the mix alone.
    resetRecord();
    SetUp();
    addSlice(0, 64)->pan = 0;
    state.effects.reverb.mix = 50;
    updateReverbMix(state.effects);
    playSlice(0);
    const auto mixed = render();

    // Taken from the stage that rendered the mixed take: the impulse is random noise, so another
    // stage's would not match.
    const auto impulse = outputStage().reverbConvolverNode->buffer();
    const double scale = engine::convolverNormalizationScale(*impulse);
    const std::vector<float>* voice[] = {&dryOnly.left, &dryOnly.right};
    const std::vector<float>* out[] = {&mixed.left, &mixed.right};
    for (std::size_t c = 0; c < 2; ++c) {
        const float* h = impulse->getChannelData(c);
        const std::vector<float>& v = *voice[c];
        expectFrames(*out[c], [&](std::size_t n) {
            double reverb = 0;
            // Direct convolution of the half-level voice with the impulse. `k <= n` keeps the
            // unsigned `n - k` from wrapping, and `k < 64` stops at the voice's end: frame 100
            // sums h[100] down to h[37].
            for (std::size_t k = 0; k <= n && k < 64; ++k) reverb += 0.5 * v[k] * h[n - k];
            return 0.5 * v[n] + scale * reverb;
        }, c == 0 ? "left" : "right", 1e-5);
    }
}

TEST(ReverbImpulse, TwoSecondsOfDecayingUncorrelatedNoise) {
    constexpr double rate = 8000;
    const auto impulse = makeReverbImpulse(rate);
    ASSERT_EQ(impulse->numberOfChannels(), 2u);
    ASSERT_EQ(impulse->length(), 16000u);
    EXPECT_EQ(impulse->sampleRate(), rate);

    const float* left = impulse->getChannelData(0);
    const float* right = impulse->getChannelData(1);
    double energyStart = 0, energyEnd = 0, cross = 0, energy = 0;
    for (std::size_t i = 0; i < impulse->length(); ++i) {
        // The envelope falls from 1 to e^-3, about 0.05, over the 16000 frames; the small margin
        // below allows for float rounding.
        const double decay = std::exp(-3.0 * static_cast<double>(i) / 16000);
        ASSERT_LE(std::abs(left[i]), decay + 1e-7) << i;
        ASSERT_LE(std::abs(right[i]), decay + 1e-7) << i;
        if (i < 1600) energyStart += left[i] * left[i];
        if (i >= 14400) energyEnd += left[i] * left[i];
        cross += left[i] * right[i];
        energy += left[i] * left[i];
    }
    // Uniform noise in [-1, 1) has a mean square of 1/3; the tail is e^-2.7 of the start in amplitude.
    EXPECT_NEAR(energyStart / 1600, (1 - std::exp(-0.6)) / 0.6 / 3, 0.03);
    // Energy goes with the square of amplitude: e^-5.4 is about 0.0045, which leaves room for
    // chance below 0.01.
    EXPECT_LT(energyEnd, energyStart * 0.01);
    // Products of independent channels largely cancel, while the same noise on both sides would
    // make `cross` equal `energy`.
    EXPECT_LT(std::abs(cross), 0.1 * energy);

    const auto another = makeReverbImpulse(rate);
    EXPECT_NE(std::vector<float>(left, left + 100),
              std::vector<float>(another->getChannelData(0), another->getChannelData(0) + 100));
}

}  // namespace
}  // namespace norv::test
