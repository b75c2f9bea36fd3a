#pragma once
// A one-second 440 Hz tone at 48 kHz as the sample, an offline output, and a
// way to wait for the stretches begun off the window's thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <numbers>

#include "audio/engine/audio_buffer.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/output_stage.h"
#include "audio/voice.h"
#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"
#include "stretch/slice_stretch.h"

namespace norv::test {

class StretchTest : public ::testing::Test {
protected:
    static constexpr double kRate = 48000;

    void SetUp() override {
        state = State{};
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(kRate), kRate);
        for (std::size_t i = 0; i < sample->length(); ++i)
            sample->getChannelData(0)[i] =
                static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / kRate));
        state.audioBuffer = sample;
        installOutputContext(std::make_shared<engine::OfflineAudioContext>(2, 4096, kRate), state.effects);
        invalidateSliceEffectsCache();
        invalidateSliceStretches();
    }
    void TearDown() override {
        waitForStretches();
        state = State{};
        invalidateSliceEffectsCache();
        invalidateSliceStretches();
    }

    SliceRef addSlice(double start, double end) {
        auto slice = std::make_shared<Slice>();
        slice->start = start;
        slice->end = end;
        state.slices.push_back(slice);
        return slice;
    }

    void stretchFrom(double sourceBpm, double playingBpm) {
        state.stretchToTempo = true;
        state.sourceBpm = sourceBpm;
        setTempo(state, playingBpm);
    }

    // Frames of the buffer the voice of slice position `i` plays.
    static std::size_t voiceFrames(int i) {
        return state.playingSources.at(VoiceKey{i})->source->buffer()->length();
    }

    static void waitForStretches() {
        QElapsedTimer waited;
        waited.start();
        do {  // a start hands its stretch over once it has returned
            QCoreApplication::processEvents();
            QThread::msleep(2);
        } while (stretchesUnderWay() && waited.elapsed() < 20000);
        ASSERT_FALSE(stretchesUnderWay()) << "stretches still under way after 20 s";
    }
};

}  // namespace norv::test
