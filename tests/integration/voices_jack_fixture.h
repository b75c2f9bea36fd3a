#pragma once
// Slice voices on the program's output, opened on the JACK server of the test
// run with a capture client recording it: a mono sample to play from, and
// the record's sample, slices and voices cleared after each test.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/state.h"
#include "audio/engine/audio_buffer.h"
#include "playing/master_volume.h"
#include "audio/effects/slice_effects.h"
#include "support/jack_output.h"
#include "support/slice_over.h"
#include "support/test_env.h"

namespace norv::test {

class VoicesOnJackTest : public ::testing::Test {
protected:
    // Opens the output as `name` with room to capture `captureSeconds`;
    // skips the test without a JACK test server.
    void openOutput(const std::string& name, double captureSeconds) {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        ASSERT_NO_FATAL_FAILURE(output.open(name, captureSeconds));
        rate = output.rate;
    }
    void TearDown() override {
        state.playingSources.clear();
        state.slices.clear();
        state.audioBuffer.reset();
        invalidateSliceEffectsCache();
        setMasterVolume(kStartMasterVolume);
    }

    // Loads a mono sample of `seconds` at the output rate, frame i holding `at(i)`.
    void loadSample(double seconds, const std::function<double(std::size_t)>& at) {
        auto sample = engine::AudioBuffer::create(1, output.frames(seconds), rate);
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = static_cast<float>(at(i));
        state.audioBuffer = sample;
    }

    // A sample holding `value` throughout and one looping slice over
    // 0.25..1.25 at volume 0.8: a voice held at one level while it sounds.
    void loadHeldLoop(float value) {
        loadSample(2, [value](std::size_t) { return value; });
        state.slices = {sliceOver(0.25, 1.25, SliceMode::Loop, 0.8)};
    }

    JackOutputCapture output;
    double rate = 0;
};

}  // namespace norv::test
