/*
 * Checks the whole effect chain against its single stages. Test signals go through runEffectChain
 * or applyEffects, and the results are compared, mostly bit for bit, with the input or with the
 * stage functions composed by hand. Two small helpers do this: runChain works on a copy, and
 * expectedChain applies just the stages a case names. The tests on the fixture class take their
 * settings and sample rate from the global state record, which the fixture resets before and after
 * each of them.
 */
#include "audio/effects/effect_chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "audio/effects/effect_stages.h"
#include "effects_fixture.h"

using namespace norv;
using norv::test::allEffectsOn;

namespace {

constexpr double kRate = 8000;  // 0.08 s = 640 frames, 0.025 s = 200 frames

// 3000 frames hold four long echo delays of 640 frames, so the reverb really changes this signal.
// The two sines together stay within 0.8.
std::vector<double> testSignal() {
    std::vector<double> v(3000);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 0.6 * std::sin(0.013 * i) + 0.2 * std::sin(0.31 * i);
    return v;
}

std::vector<double> runChain(std::vector<double> samples, const Effects& fx) {
    runEffectChain(samples, fx, kRate);
    return samples;
}

// The stages composed by hand in the fixed order, each one optional.
std::vector<double> expectedChain(std::vector<double> x, const Effects& fx, bool comp, bool drive, bool bits,
                                  bool reverb) {
    // Each stage reads what the one before it wrote, so the order of these lines is the order
    // being tested.
    if (comp) x = applyCompressor(x, fx.compressor.ratio, fx.compressor.mix);
    if (drive) x = applyOverdrive(x, fx.overdrive.drive, fx.overdrive.mix);
    if (bits) x = applyDecimator(x, fx.decimator.bits, fx.decimator.mix);
    if (reverb) x = applyReverb(x, fx.reverb.mode, fx.reverb.mix, kRate);
    return x;
}

}  // namespace

TEST(EffectChain, StartValuesLeaveTheSamplesExact) {
    const auto in = testSignal();
    EXPECT_EQ(runChain(in, Effects{}), in);
}

TEST(EffectChain, BypassSkipsEveryStageWhateverThePedalsShow) {
    Effects fx = allEffectsOn();
    fx.bypass = true;
    const auto in = testSignal();
    EXPECT_EQ(runChain(in, fx), in);
}

TEST(EffectChain, RunsTheStagesInFixedOrderSkippingDisabledOrSilentPedals) {
    struct Case {
        const char* name;
        std::function<void(Effects&)> change;
        bool comp, drive, bits, reverb;
    };
    // The four flags are the stages that should still run after the change. A pedal with mix 0 is
    // expected to act like a disabled one, and the short reverb case keeps all four stages but
    // alters the echoes.
    const Case cases[] = {
        {"all on", [](Effects&) {}, true, true, true, true},
        {"compressor off", [](Effects& f) { f.compressor.enabled = false; }, false, true, true, true},
        {"overdrive off", [](Effects& f) { f.overdrive.enabled = false; }, true, false, true, true},
        {"decimator off", [](Effects& f) { f.decimator.enabled = false; }, true, true, false, true},
        {"reverb off", [](Effects& f) { f.reverb.enabled = false; }, true, true, true, false},
        {"compressor mix 0", [](Effects& f) { f.compressor.mix = 0; }, false, true, true, true},
        {"reverb mix 0", [](Effects& f) { f.reverb.mix = 0; }, true, true, true, false},
        {"short reverb", [](Effects& f) { f.reverb.mode = ReverbMode::Short; }, true, true, true, true},
    };
    const auto in = testSignal();
    for (const Case& c : cases) {
        // Starts again from the full rack each time, so that the change of one case does not carry
        // over into the next.
        Effects fx = allEffectsOn();
        c.change(fx);
        EXPECT_EQ(runChain(in, fx), expectedChain(in, fx, c.comp, c.drive, c.bits, c.reverb)) << c.name;
    }
}

TEST(EffectChain, OrderIsCompressorOverdriveDecimatorReverb) {
    // Overdrive before the compressor would give another result: the
    // compressor's gain depends on the level it sees.
    Effects fx;
    fx.compressor = {8, 100, true};
    fx.overdrive = {100, 100, true};
    const auto in = testSignal();
    const auto driveFirst = applyCompressor(applyOverdrive(in, 100, 100), 8, 100);
    const auto out = runChain(in, fx);
    EXPECT_EQ(out, applyOverdrive(applyCompressor(in, 8, 100), 100, 100));
    // Guards the check above: if both orders gave the same samples for this signal, equality would
    // prove nothing about the order.
    EXPECT_NE(out, driveFirst);
}

class ApplyEffectsTest : public norv::test::EffectsStateTest {};

TEST_F(ApplyEffectsTest, UsesStateSettingsAndTheSampleRate) {
    // The rate passed here replaces the fixture's default of 1024 Hz. At 1024 Hz the 0.025 s echo
    // would come after 25 frames instead of 1102.
    state.audioBuffer = makeStereoSample(44100, 10);
    state.effects.reverb = {ReverbMode::Short, 50, true};
    std::vector<double> in(2000, 0.0);
    in[0] = 0.8;
    const auto out = applyEffects(in, state.effects, state.audioBuffer->sampleRate());
    ASSERT_EQ(out.size(), in.size());
    // The factors are the input 0.8, the first short echo's gain 0.25 and the 50 percent mix,
    // giving 0.1. The wet peak of 0.8 is not above 1, so no scaling enters.
    EXPECT_DOUBLE_EQ(out[1102], 0.8 * 0.25 * 0.5);  // echo 1102 frames later at 44100 Hz
    // The frame just before the echo must still be silent, which pins the delay to the exact
    // frame.
    EXPECT_EQ(out[1101], 0.0);
}

TEST_F(ApplyEffectsTest, BypassReturnsTheInputUntouched) {
    state.audioBuffer = makeStereoSample(44100, 10);
    state.effects = allEffectsOn();
    state.effects.bypass = true;
    const auto in = testSignal();
    EXPECT_EQ(applyEffects(in, state.effects, state.audioBuffer->sampleRate()), in);
}
