#pragma once
// Voices rendered offline: a known sample, slices in whole frames, an offline
// output context with the program's output stage on it, and expected samples
// computed from the envelope the voice should have.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "model/state.h"
#include "audio/engine/offline_audio_context.h"
#include "playing/master_volume.h"
#include "audio/output_stage.h"
#include "playing/slice_playing.h"
#include "audio/effects/slice_effects.h"
#include "support/envelope.h"

namespace norv::test {

class VoiceTest : public ::testing::Test {
protected:
    // Quanta of 128 frames are 1/32 s; slice bounds on whole frames.
    static constexpr double kRate = 4096;
    static constexpr std::size_t kSampleFrames = 4096;
    static constexpr double kTolerance = 2e-6;

    void SetUp() override {
        resetRecord();
        setMasterVolume(1);
        auto sample = engine::AudioBuffer::create(1, kSampleFrames, kRate);
        for (std::size_t i = 0; i < kSampleFrames; ++i) sample->getChannelData(0)[i] = sampleAt(i);
        state.audioBuffer = sample;
        useOfflineOutput(2 * static_cast<std::size_t>(kRate));
    }
    void TearDown() override {
        resetRecord();
        setMasterVolume(kStartMasterVolume);
    }

    static void resetRecord() {
        state.audioBuffer.reset();
        state.slices.clear();
        state.playingSources.clear();
        state.fullAudioSource.reset();
        state.effects = Effects{};
        slicePrevValues.clear();
        invalidateSliceEffectsCache();
    }

    // Frame i of the sample's first channel: every value tells where it came from.
    static float sampleAt(std::size_t i) { return static_cast<float>(0.25 + static_cast<double>(i) / 65536); }

    // A fresh stereo offline output of `frames` frames.
    void useOfflineOutput(std::size_t frames) {
        offline = std::make_shared<engine::OfflineAudioContext>(2, frames, kRate);
        installOutputContext(offline, state.effects);
    }

    // A slice over sample frames [first, end), panned hard left so that the
    // left output carries the voice unscaled by the panner and the right none.
    SliceRef addSlice(std::size_t first, std::size_t end, int fadeIn = 1, int fadeOut = 50) {
        auto slice = std::make_shared<Slice>();
        slice->start = static_cast<double>(first) / kRate;
        slice->end = static_cast<double>(end) / kRate;
        slice->pan = -1;
        slice->fadeIn = fadeIn;
        slice->fadeOut = fadeOut;
        state.slices.push_back(slice);
        return slice;
    }

    // Runs `action` when the render reaches `seconds` (a whole quantum).
    void at(double seconds, std::function<void()> action) { offline->suspend(seconds, std::move(action)); }

    struct Rendered {
        std::vector<float> left, right;
    };
    Rendered render() { return render(*offline); }
    static Rendered render(engine::OfflineAudioContext& context) {
        auto out = context.startRendering();
        const float* l = out->getChannelData(0);
        const float* r = out->getChannelData(1);
        return {{l, l + out->length()}, {r, r + out->length()}};
    }

    static double timeOf(std::size_t frame) { return static_cast<double>(frame) / kRate; }

    // Compares every frame with `expected(frame)`.
    static void expectFrames(const std::vector<float>& actual, const std::function<double(std::size_t)>& expected,
                             const char* what, double tolerance = kTolerance) {
        for (std::size_t n = 0; n < actual.size(); ++n) {
            ASSERT_NEAR(actual[n], expected(n), tolerance) << what << ", frame " << n;
        }
    }

    std::shared_ptr<engine::OfflineAudioContext> offline;
};

}  // namespace norv::test
