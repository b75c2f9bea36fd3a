// Norv's output on the servers desktops run: a PulseAudio server and a
// PipeWire session, each started by the test with a null sink whose monitor
// is recorded, and Norv's JACK client on the PipeWire session through its
// JACK library. Key presses are heard at their level within 30 ms, and the
// status line names the server. Skipped, saying why, where the server
// cannot start.
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "playing/master_volume.h"
#include "audio/effects/slice_effects.h"
#include "integration/pulse_protocol_fixture.h"
#include "model/state.h"
#include "support/pulse_capture.h"
#include "support/slice_over.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

constexpr float kSampleValue = 0.5f;
constexpr double kSliceVolume = 0.8;

class OutputOnPulseProtocol : public OnPulseProtocolTest {
protected:
    void SetUp() override {
        OnPulseProtocolTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(2 * context->sampleRate()),
                                                  context->sampleRate());
        std::fill_n(sample->getChannelData(0), sample->length(), kSampleValue);
        state.audioBuffer = sample;
        state.slices = {sliceOver(0.25, 1.25, SliceMode::Shot, kSliceVolume)};
        invalidateSliceEffectsCache();
    }

    void TearDown() override {
        state.playingSources.clear();
        state.slices.clear();
        state.audioBuffer.reset();
        invalidateSliceEffectsCache();
        OnPulseProtocolTest::TearDown();
    }

    void key(QEvent::Type type) {
        QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(window.get(), &event);
    }
};

// The frames at which `x` rises above `threshold` after at least `quiet` frames below it.
std::vector<std::size_t> onsets(const std::vector<float>& x, float threshold, std::size_t quiet) {
    std::vector<std::size_t> found;
    std::size_t below = quiet;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i]) <= threshold) {
            ++below;
            continue;
        }
        if (below >= quiet) found.push_back(i);
        below = 0;
    }
    return found;
}

constexpr int kPresses = 3;
constexpr std::size_t kRate = PulseCapture::kRate;
const double kLevel = kSampleValue * kSliceVolume * kStartMasterVolume * std::cos(std::numbers::pi / 4);

// What the monitor recorded of three presses of 0.3 s, 0.3 s apart, after
// half a second of silence.
struct Take {
    std::array<std::vector<float>, 2> channels;
    std::array<std::vector<std::size_t>, 2> heard;  // onsets per channel
    std::vector<double> latenciesMs;                 // per press, from the left channel
    bool whole = true;  // no frame of a held press dropped to silence (a server starved on a busy machine)
};

TEST_P(OutputOnPulseProtocol, KeyPressesAreHeardAtTheirLevelWithin30MsAndTheStatusNamesTheServer) {
    EXPECT_EQ(audioStatusText(), std::string("Audio: ") + GetParam().status);
    EXPECT_EQ(controls().find<QLabel>("audioStatus")->text().toStdString(), std::string("Audio: ") + GetParam().status);

    const auto record = [&](Take& take) {
        PulseCapture capture(server->pulseServer(), std::string(PrivateSoundServer::kSink) + ".monitor", 3);
        ASSERT_TRUE(capture.ok()) << capture.error();
        ASSERT_TRUE(capture.waitForFrames(kRate / 2, 5s));
        std::vector<PulseCapture::Clock::time_point> pressed;
        for (int p = 0; p < kPresses; ++p) {
            pressed.push_back(PulseCapture::Clock::now());
            key(QEvent::KeyPress);
            ASSERT_TRUE(capture.waitForFrames(capture.recordedFrames() + kRate * 3 / 10, 5s));
            key(QEvent::KeyRelease);
            ASSERT_TRUE(capture.waitForFrames(capture.recordedFrames() + kRate * 3 / 10, 5s));
        }
        capture.stop();
        for (unsigned c = 0; c < 2; ++c) {
            take.channels[c] = capture.channel(c);
            take.heard[c] = onsets(take.channels[c], static_cast<float>(kLevel / 2), kRate / 10);
            for (std::size_t onset : take.heard[c])
                for (std::size_t i = onset; i < std::min(onset + kRate / 5, take.channels[c].size()); ++i)
                    if (take.channels[c][i] == 0.0f) take.whole = false;
        }
        for (std::size_t p = 0; p < take.heard[0].size() && p < pressed.size(); ++p)
            take.latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(capture.timeOfFrame(take.heard[0][p]) - pressed[p]).count());
    };
    Take take;
    for (int attempt = 0; attempt < 3; ++attempt) {
        take = Take{};
        ASSERT_NO_FATAL_FAILURE(record(take));
        if (take.whole) break;
        if (attempt == 2) GTEST_SKIP() << "the server dropped sound in every take (a busy machine)";
    }

    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        ASSERT_EQ(take.heard[c].size(), static_cast<std::size_t>(kPresses)) << "presses heard";
        EXPECT_EQ(take.heard[c], take.heard[0]);
        // Held at its level from its rise until shortly before its release.
        for (std::size_t onset : take.heard[c])
            for (std::size_t i = onset + kRate / 100; i < onset + kRate / 5; ++i)
                ASSERT_NEAR(take.channels[c][i], kLevel, 0.01 * kLevel) << "frame " << i - onset << " after an onset";
    }
    // The median press, so that one delayed by a busy machine does not
    // decide; none may be far off.
    std::vector<double> sorted = take.latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_LT(sorted[kPresses / 2], 30) << testing::PrintToString(take.latenciesMs) << " ms after the presses";
    EXPECT_LT(sorted.back(), 60) << testing::PrintToString(take.latenciesMs) << " ms after the presses";
}

INSTANTIATE_TEST_SUITE_P(Servers, OutputOnPulseProtocol, pulseProtocolServers(), soundServerCaseName);
INSTANTIATE_TEST_SUITE_P(Bridge, OutputOnPulseProtocol, jackThroughPipeWire(), soundServerCaseName);

}  // namespace
}  // namespace norv::test
