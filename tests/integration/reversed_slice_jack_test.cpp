// A reversed slice played from the computer keyboard, in trigger and in
// sampler mode, on the program's output on the JACK test server: the capture
// holds the slice's frames last to first under its envelope, every frame in
// place from the onset the key gave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <numbers>
#include <string>

#include "audio/voices.h"
#include "input/computer_keys.h"
#include "integration/voices_jack_fixture.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

constexpr double kMasterVolume = 0.5;
constexpr double kVolume = 0.8;
constexpr double kStart = 0.25, kEnd = 0.5625;  // seconds of the sample

// A sine of 37-frame period (neighbouring frames differ by up to 0.04) over a
// ramp that rises through the slice: both the direction and the frame a
// voice starts at show in every frame.
float material(std::size_t i, double rate) {
    const double n = static_cast<double>(i);
    return static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * n / 37) + 0.4 * n / (kEnd * rate));
}

class ReversedSliceOnJack : public VoicesOnJackTest, public ::testing::WithParamInterface<MidiMode> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openOutput("norv-reversed", 4));
        if (IsSkipped()) return;
        setMasterVolume(kMasterVolume);
        loadSample(1, [this](std::size_t i) { return material(i, rate); });
        state.slices = {sliceOver(kStart, kEnd, SliceMode::Shot, kVolume)};
        state.slices[0]->reverse = true;
        state.selectedSliceForEditing = state.slices[0];
        state.midiMode = GetParam();
    }
    void TearDown() override {
        state.midiMode = MidiMode::Trigger;
        state.selectedSliceForEditing.reset();
        state.pressedKeys.clear();
        VoicesOnJackTest::TearDown();
    }

    void key(QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(&keyWindow, &event);
    }

    QWidget keyWindow;
    ComputerKeys keys{&keyWindow};
};

TEST_P(ReversedSliceOnJack, KeyPlaysTheFramesLastToFirstFromItsOnset) {
    std::size_t beforePress = 0, afterPress = 0;
    const auto first = static_cast<std::size_t>(std::floor(kStart * rate));
    const auto end = static_cast<std::size_t>(std::ceil(kEnd * rate));
    const std::size_t length = end - first;
    TAKE_WHOLE_OR_SKIP([&] {
        return output.record([&] {
            ASSERT_TRUE(output.captureFor(0.05));
            beforePress = output.captured();
            key(QEvent::KeyPress);
            afterPress = output.captured();
            ASSERT_FALSE(state.playingSources.empty()) << "the key started no voice";
            ASSERT_TRUE(output.captureFor(static_cast<double>(length) / rate + 0.1));  // the shot plays out
            key(QEvent::KeyRelease);
        });
    });

    // The voice's level on each side of a centred panner, its 1 ms rise and
    // its 50 ms fall at the end of the material.
    const double level = kVolume * kMasterVolume * std::cos(std::numbers::pi / 4);
    const double rise = 0.001 * rate, fall = 0.05 * rate;
    const auto expected = [&](std::size_t k) {
        if (k >= length) return 0.0;
        const double t = static_cast<double>(k);
        const double gain = std::min({1.0, t / rise, (static_cast<double>(length) - t) / fall});
        return level * gain * material(end - 1 - k, rate);
    };

    const std::vector<float> left = output.capture->channel(0);
    std::size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 1e-6f) ++onset;
    ASSERT_LT(onset, left.size()) << "nothing was heard";
    // The envelope starts from 0, so the voice's first frame is silent.
    const std::size_t voiceStart = onset - 1;
    EXPECT_GE(voiceStart + output.frames(0.002), beforePress);
    EXPECT_LE(voiceStart, afterPress + output.frames(0.05)) << "heard late after the key";
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const std::vector<float> heard = output.capture->channel(c);
        ASSERT_GE(heard.size(), voiceStart + length + output.frames(0.05));
        for (std::size_t k = 0; k < length + output.frames(0.05); ++k)
            ASSERT_NEAR(heard[voiceStart + k], expected(k), 2e-5) << "frame " << k << " of the voice";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReversedSliceOnJack, ::testing::Values(MidiMode::Trigger, MidiMode::Sampler),
                         [](const auto& info) { return std::string(info.param == MidiMode::Trigger ? "Trigger" : "Sampler"); });

}  // namespace
}  // namespace norv::test
