// What is heard after the rack's reverb controls were worked by hand: the Mix
// knob at its top, then the reverb lamp or the bypass footswitch flipped by a
// click or by the accessible Toggle action. The reverb off or the rack
// bypassed, the voice is heard whole on the dry path and nothing wet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "rack_fixture.h"
#include "support/accessible_actions.h"
#include "support/envelope.h"

namespace norv::test {
namespace {

constexpr double kRate = 8000;
constexpr std::size_t kFirst = 800, kEnd = 1600;  // the slice: 0.1 s to 0.2 s

double sampleAt(std::size_t i) { return 0.5 * std::sin(0.021 * static_cast<double>(i)) + 0.3 * std::sin(0.37 * i); }

struct Gesture {
    const char* name;
    const char* control;  // the lamp or the footswitch
    bool accessible;      // the Toggle action instead of a click
};

void PrintTo(const Gesture& g, std::ostream* os) { *os << g.name; }

class RackSendsRender : public RackTest, public ::testing::WithParamInterface<Gesture> {
protected:
    void SetUp() override {
        RackTest::SetUp();
        invalidateSliceEffectsCache();
        setMasterVolume(1);
        auto sample = engine::AudioBuffer::create(1, 2 * kEnd, kRate);
        for (std::size_t i = 0; i < sample->length(); ++i)
            sample->getChannelData(0)[i] = static_cast<float>(sampleAt(i));
        state.audioBuffer = sample;
        auto slice = std::make_shared<Slice>();
        slice->start = kFirst / kRate;
        slice->end = kEnd / kRate;
        slice->pan = -1;  // the left output carries the voice unscaled by the panner
        state.slices.push_back(slice);
        offline = std::make_shared<engine::OfflineAudioContext>(2, static_cast<std::size_t>(kRate), kRate);
        installOutputContext(offline, state.effects);
    }
    void TearDown() override {
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
        RackTest::TearDown();
    }

    void flip(const Gesture& g) {
        if (g.accessible) doAccessibleAction(control(g.control));
        else click(control(g.control));
    }

    std::shared_ptr<engine::OfflineAudioContext> offline;
};

TEST_P(RackSendsRender, ReverbOffOrBypassBringsTheDrySoundBackWhole) {
    const Gesture& g = GetParam();
    dragKnob(KnobId::ReverbMix, 150);
    ASSERT_EQ(display(KnobId::ReverbMix), "100");
    ASSERT_EQ(state.effects.reverb.mix, 50);
    flip(g);
    ASSERT_TRUE(!state.effects.reverb.enabled || state.effects.bypass) << g.name;

    playSlice(0);
    const auto out = offline->startRendering();
    const float* left = out->getChannelData(0);
    const float* right = out->getChannelData(1);
    const std::size_t length = kEnd - kFirst;
    const Envelope shape{{{0, 0}, {0.001, 1}, {length / kRate - 0.05, 1}, {length / kRate, 0}}};
    for (std::size_t n = 0; n < out->length(); ++n) {
        const double expected = n < length ? sampleAt(kFirst + n) * shape(n / kRate) : 0.0;
        ASSERT_NEAR(left[n], expected, 2e-6) << g.name << ", frame " << n;
        ASSERT_NEAR(right[n], 0, 2e-6) << g.name << ": nothing wet, frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Rack, RackSendsRender,
                         ::testing::Values(Gesture{"ReverbLampClicked", "reverbToggle", false},
                                           Gesture{"ReverbLampToggled", "reverbToggle", true},
                                           Gesture{"FootswitchClicked", "bypassFootswitch", false},
                                           Gesture{"FootswitchToggled", "bypassFootswitch", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace norv::test
