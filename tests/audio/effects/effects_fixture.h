#pragma once
// Puts a known sample, slices and effect settings into the state record and
// restores the record's start values afterwards.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"

namespace norv::test {

// All effects on, reverb long: what a busy rack looks like.
inline Effects allEffectsOn() {
    Effects fx;
    fx.compressor = {4, 80, true};
    fx.overdrive = {30, 60, true};
    fx.decimator = {6, 40, true};
    fx.reverb = {ReverbMode::Long, 35, true};
    return fx;
}

class EffectsStateTest : public ::testing::Test {
protected:
    // 1024 Hz makes frame positions exact binary fractions of a second.
    static constexpr double kRate = 1024;
    static constexpr std::size_t kFrames = 100;

    void SetUp() override { resetState(); }
    void TearDown() override { resetState(); }

    static void resetState() {
        state.audioBuffer.reset();
        state.slices.clear();
        state.effects = Effects{};
        invalidateSliceEffectsCache();
    }

    // Left channel: frame i holds (i + 1) / 128; right channel its negation.
    static std::shared_ptr<engine::AudioBuffer> makeStereoSample(double rate = kRate,
                                                                 std::size_t frames = kFrames) {
        auto buffer = engine::AudioBuffer::create(2, frames, rate);
        for (std::size_t i = 0; i < frames; ++i) {
            buffer->getChannelData(0)[i] = static_cast<float>(i + 1) / 128;
            buffer->getChannelData(1)[i] = -static_cast<float>(i + 1) / 128;
        }
        return buffer;
    }

    // A slice with its bounds given in frames of kRate.
    static SliceRef addSliceInFrames(double startFrame, double endFrame) {
        auto slice = std::make_shared<Slice>();
        slice->start = startFrame / kRate;
        slice->end = endFrame / kRate;
        state.slices.push_back(slice);
        return slice;
    }

    static std::vector<float> samplesOf(const engine::AudioBuffer& buffer) {
        const float* data = buffer.getChannelData(0);
        return {data, data + buffer.length()};
    }
};

}  // namespace norv::test
