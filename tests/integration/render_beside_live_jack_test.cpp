// Slices rendered into an offline context of their own while a live loop
// sounds on the JACK server: the live output goes on sample for sample, the
// live registry keeps exactly its voice, and the render holds what the laws
// give for the slices it was asked for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "audio/sound_target.h"
#include "playing/slice_playing.h"
#include "integration/voices_jack_fixture.h"
#include "support/envelope.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

constexpr double kMaster = 0.5;
constexpr float kLiveValue = 0.5f;  // the first second of the sample; a ramp follows

// Left and right gains of a mono input at `pan` (equal power).
double panGain(double pan, unsigned channel) {
    const double x = (pan + 1) / 2 * std::numbers::pi / 2;
    return channel == 0 ? std::cos(x) : std::sin(x);
}

class RenderBesideLive : public VoicesOnJackTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openOutput("norv-render-live", 4));
        if (IsSkipped()) return;
        loadSample(2, [this](std::size_t i) { return sampleAt(i); });
        // 0: the live loop, centred; 1: a shot and 2: a loop of the ramp.
        state.slices = {sliceOver(0.25, 0.75, SliceMode::Loop, 0.8, 0), sliceOver(1.0, 1.25, SliceMode::Shot, 0.6, 0.5),
                        sliceOver(1.5, 1.6, SliceMode::Loop, 1, -0.3)};
        state.slices[1]->fadeIn = 5;
        state.slices[1]->fadeOut = 20;
        setMasterVolume(kMaster);
    }

    double sampleAt(std::size_t i) const {
        const double ramp = static_cast<double>(i) - rate;
        return ramp < 0 ? kLiveValue : 0.25 + ramp / (1 << 18);
    }

    // One second rendered into a context of its own, at the sample's rate,
    // through an output stage of its own: slice 1 at 0.1 s, slice 2 at 0.2 s
    // until 0.48 s, and slice 0, the live voice's position, from 0.6 s on.
    std::array<std::vector<float>, 2> renderOffline() {
        auto context = std::make_shared<engine::OfflineAudioContext>(2, output.frames(1), state.audioBuffer->sampleRate());
        const OutputStage stage = makeOutputStage(*context, state.effects);
        SoundTarget target(context, {stage.reverbDryGainNode, stage.reverbWetGainNode});
        playSlice(target, 1, std::nullopt, 0.1);
        playSlice(target, 2, std::nullopt, 0.2);
        context->suspend(0.48, [&] { stopSlice(target, 2); });  // a whole quantum
        playSlice(target, 0, std::nullopt, 0.6);
        auto rendered = context->startRendering();
        const float* left = rendered->getChannelData(0);
        const float* right = rendered->getChannelData(1);
        return {{{left, left + rendered->length()}, {right, right + rendered->length()}}};
    }

    // What the render should hold: each slice's frames under its envelope,
    // pan gain, volume and the master volume.
    double expectedOffline(std::size_t n, unsigned channel) const {
        const double t = static_cast<double>(n) / rate;
        const auto frame = [&](double start) { return static_cast<std::size_t>(std::llround(start * rate)); };
        double sum = 0;
        if (t >= 0.1 && t < 0.35) {
            const Envelope shape{{{0.1, 0}, {0.105, 0.6 * kMaster}, {0.33, 0.6 * kMaster}, {0.35, 0}}};
            sum += sampleAt(frame(1.0) + n - frame(0.1)) * shape(t) * panGain(0.5, channel);
        }
        if (t >= 0.2 && t < 0.53) {
            const Envelope shape{{{0.2, 0}, {0.201, kMaster}, {0.48, kMaster}, {0.53, 0}}};
            sum += sampleAt(frame(1.5) + (n - frame(0.2)) % frame(0.1)) * shape(t) * panGain(-0.3, channel);
        }
        const Envelope loop{{{0.6, 0}, {0.601, 0.8 * kMaster}}};
        return sum + kLiveValue * loop(t) * panGain(0, channel);
    }
};

TEST_F(RenderBesideLive, LiveLoopSoundsOnUntouchedWhileSlicesRenderOffline) {
    std::size_t beforeRender = 0, afterRender = 0;
    TAKE_WHOLE_OR_SKIP([&] {
        return output.record([&] {
            playSlice(0);
            const auto liveVoice = state.playingSources.at(VoiceKey{0});
            ASSERT_TRUE(output.captureFor(0.3));

            beforeRender = output.captured();
            const auto rendered = renderOffline();
            afterRender = output.captured();
            for (unsigned c = 0; c < 2; ++c) {
                SCOPED_TRACE(c == 0 ? "offline left" : "offline right");
                for (std::size_t n = 0; n < rendered[c].size(); ++n)
                    ASSERT_NEAR(rendered[c][n], expectedOffline(n, c), 1e-5) << "frame " << n;
            }
            ASSERT_EQ(state.playingSources.size(), 1u);
            ASSERT_EQ(state.playingSources.at(VoiceKey{0}), liveVoice);

            ASSERT_TRUE(output.captureFor(0.3));
            stopSlice(0);
            ASSERT_TRUE(output.captureFor(0.3));
        });
    });

    const double level = kLiveValue * 0.8 * kMaster * panGain(0, 0);
    // Held at one level from before the render began until after it ended.
    ASSERT_NO_FATAL_FAILURE(output.checkHeldAcross(level, beforeRender, afterRender));
}

}  // namespace
}  // namespace norv::test
