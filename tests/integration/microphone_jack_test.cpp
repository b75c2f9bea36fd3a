// Recording from a microphone on the JACK server: a test client plays a known
// signal into the program's input; the recording becomes the sample sample for
// sample, ends on its own at the time limit or when the client goes away, and
// leaves the live output untouched.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <thread>

#include "playing/slice_playing.h"
#include "integration/jack_thread_allocations_fixture.h"
#include "integration/voices_jack_fixture.h"
#include "recording/microphone_recorder.h"
#include "recording/record_button_look.h"
#include "recording/recording_controls.h"
#include "support/jack_source.h"
#include "support/lost_stretch.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"
#include "support/whole_take.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kSignalSeconds = 4;

class MicrophoneOnJack : public VoicesOnJackTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(openOutput("norv-mic", 8));
        if (IsSkipped()) return;
        const std::size_t frames = kSignalSeconds * static_cast<std::size_t>(rate);
        signal = {distinctSignal(frames, 1), distinctSignal(frames, 2)};
        ASSERT_NO_FATAL_FAILURE(plugSource());
        controls = makeRecordingControls();
        holder.reset(controls.button);
        selectHolder.reset(controls.select);
        recorder = controls.button->findChild<MicrophoneRecorder*>();
        ASSERT_NE(recorder, nullptr);
        state.micDeviceId = source->clientName();
    }
    void TearDown() override {
        // A recording left running becomes the sample before the next test.
        if (state.isRecording) {
            state.sampleName.clear();
            stopRecording();
            waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s);
        }
        stopAllSound();
        selectHolder.reset();
        holder.reset();
        state = State{};
        VoicesOnJackTest::TearDown();
    }

    void plugSource() {
        static int plugged = 0;
        source = std::make_unique<JackSource>("norv-mic-source-" + std::to_string(getpid()) + "-" +
                                                  std::to_string(++plugged),
                                              signal);
        ASSERT_TRUE(source->ok()) << source->error();
    }

    bool recordingStarts() {
        controls.button->click();
        return waitUntil([] { return state.isRecording; });
    }
    // Presses STOP and waits for the new sample.
    bool recordingBecomesTheSample() {
        controls.button->click();
        return waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s);
    }

    std::vector<std::vector<float>> signal;
    std::unique_ptr<JackSource> source;
    RecordingControls controls{};
    std::unique_ptr<QPushButton> holder;
    std::unique_ptr<QComboBox> selectHolder;
    MicrophoneRecorder* recorder = nullptr;
    ScopedScriptedDialogs dialogs;
};

// Where `recorded` (after its leading silence) starts in `played`, or none.
std::optional<std::size_t> alignment(const std::vector<float>& played, const float* recorded, std::size_t length) {
    constexpr std::size_t kProbe = 32;
    if (length < kProbe) return std::nullopt;
    for (std::size_t at = 0; at < played.size(); ++at) {
        std::size_t n = 0;
        while (n < kProbe && played[(at + n) % played.size()] == recorded[n]) ++n;
        if (n == kProbe) return at;
    }
    return std::nullopt;
}

TEST_F(MicrophoneOnJack, TheListShowsTheJackInputsButNotTheProgramsOwnOutput) {
    state.micDeviceId.clear();
    populateMicList();
    ASSERT_TRUE(waitUntil([&] { return controls.select->findData(QString::fromStdString(source->clientName())) >= 0; }));
    EXPECT_GE(controls.select->findText("system"), 0);
    EXPECT_EQ(controls.select->findText(QString::fromStdString(output.context->clientName())), -1);
    EXPECT_EQ(controls.select->findText("🎙 Default Microphone"), -1);
    // With no choice made, the first input becomes the choice.
    EXPECT_EQ(state.micDeviceId, controls.select->itemData(0).toString().toStdString());
    EXPECT_EQ(controls.select->currentIndex(), 0);
}

TEST_F(MicrophoneOnJack, ARecordingBecomesTheSampleSampleForSample) {
    auto previous = engine::AudioBuffer::create(1, 100, rate);
    std::vector<std::string> listeners;
    long long captured = 0;
    // A late cycle loses a period of the source's signal itself.
    TAKE_WHOLE_OR_SKIP([&] {
        state.audioBuffer = previous;
        state.slices = {std::make_shared<Slice>()};
        state.sampleName.clear();
        return output.record([&] {
            ASSERT_TRUE(recordingStarts());
            EXPECT_EQ(controls.button->text(), "⏹ STOP");
            EXPECT_EQ(controls.button->property("recording").toBool(), true);
            EXPECT_TRUE(pulseRingShown(controls.button)) << "the pulsing ring";
            listeners = source->listeners();
            ASSERT_EQ(listeners.size(), 1u);
            // A second as the server counts it: on a loaded machine its cycles
            // come late, and a second of the wall clock brings fewer frames.
            const double from = output.context->currentTime();
            ASSERT_TRUE(waitUntil([&] { return output.context->currentTime() >= from + 1.0; }, 10s));
            captured = recorder->capturedFrames();
            ASSERT_TRUE(recordingBecomesTheSample());
        });
    });
    EXPECT_EQ(controls.button->text(), "● REC");
    EXPECT_FALSE(pulseRingShown(controls.button));
    EXPECT_TRUE(source->listeners().empty()) << "the microphone is released";
    EXPECT_TRUE(dialogs->notices.empty());

    // Taken as it comes, a piece about every 100 ms: about a second so far.
    EXPECT_GE(captured, static_cast<long long>(0.7 * rate));
    EXPECT_LE(captured, static_cast<long long>(1.3 * rate));
    const auto& sample = *state.audioBuffer;
    ASSERT_NE(state.audioBuffer, previous);
    EXPECT_TRUE(state.slices.empty());
    EXPECT_EQ(state.sampleName.size(), std::string("rec_1735689(...).wav").size()) << state.sampleName;
    ASSERT_EQ(sample.numberOfChannels(), 2u);
    EXPECT_EQ(sample.sampleRate(), rate);
    EXPECT_GT(sample.length(), static_cast<std::size_t>(0.9 * rate));
    EXPECT_LT(sample.length(), static_cast<std::size_t>(1.6 * rate));

    // The first periods may come before JACK connected the input; from the
    // first sound on, every frame is the signal's next one.
    const float* left = sample.getChannelData(0);
    std::size_t silent = 0;
    while (silent < sample.length() && left[silent] == 0.0f) ++silent;
    EXPECT_LE(silent, 4u * 256u);
    const std::optional<std::size_t> start = alignment(signal[0], left + silent, sample.length() - silent);
    ASSERT_TRUE(start) << "the signal is not in the recording";
    for (unsigned c = 0; c < 2; ++c) {
        const float* recorded = sample.getChannelData(c);
        for (std::size_t n = silent; n < sample.length(); ++n)
            ASSERT_EQ(recorded[n], signal[c][(*start + n - silent) % signal[c].size()]) << "channel " << c << " frame " << n;
    }
    std::cout << "[ measured ] " << sample.length() - silent << " frames of the signal, " << silent
              << " silent frames before the input was connected; JACK states a capture latency of "
              << source->captureLatencyOf(listeners[0]) << " frames at " << listeners[0] << "\n";
}

// The window's thread is held up longer than the input holds sound: what was
// lost comes back as silence of its length, told once, and the sound after
// it lies where it was played.
TEST_F(MicrophoneOnJack, SoundLostWhileTheProgramWasBusyKeepsItsLengthAsSilence) {
    recorder->setRingSeconds(0.25);
    output.capture->start();  // counts the server's late cycles meanwhile
    ASSERT_TRUE(recordingStarts());
    pumpEvents(500ms);
    std::this_thread::sleep_for(1200ms);  // nobody takes the input meanwhile
    pumpEvents(500ms);
    ASSERT_TRUE(recordingBecomesTheSample());
    output.capture->stop();
    // A late cycle loses a period of the source's signal itself.
    if (output.capture->xrunsWhileRecording() > 0) GTEST_SKIP() << "the server reported xruns";

    double lostSeconds = 0;
    ASSERT_NO_FATAL_FAILURE(checkLostNotice(dialogs->notices, 0.5, 1.2, lostSeconds));

    const auto& sample = *state.audioBuffer;
    EXPECT_GT(static_cast<double>(sample.length()) / rate, 2.0);  // the whole time, the lost part included
    const float* left = sample.getChannelData(0);
    std::size_t silent = 0;
    while (silent < sample.length() && left[silent] == 0.0f) ++silent;
    // While the server orders its graph again after the input was connected,
    // the first period may be the source's period before: judged from the
    // third period of sound on.
    silent = std::min(sample.length(), silent + 2 * 256);
    const std::optional<std::size_t> start = alignment(signal[0], left + silent, sample.length() - silent);
    ASSERT_TRUE(start) << "the signal is not in the recording";
    // Every frame is the signal's frame of its time, but for one stretch of silence.
    std::optional<Stretch> gap;
    ASSERT_NO_FATAL_FAILURE(findLostStretch(
        silent, sample.length(),
        [&](std::size_t n) {
            for (unsigned c = 0; c < 2; ++c)
                if (sample.getChannelData(c)[n] != signal[c][(*start + n - silent) % signal[c].size()]) return false;
            return true;
        },
        [&](std::size_t n) { return left[n] == 0.0f && sample.getChannelData(1)[n] == 0.0f; }, gap));
    ASSERT_TRUE(gap) << "no silence where the sound was lost";
    EXPECT_NEAR(static_cast<double>(gap->end - gap->begin) / rate, lostSeconds, 0.006);
    EXPECT_LT(gap->end, sample.length()) << "the sound after the gap is there";
}

TEST_F(MicrophoneOnJack, ARecordingStopsByItselfAtTheTimeLimitAndEachGetsItsOwnLimit) {
    recorder->setTimeLimit(600ms);
    QElapsedTimer clock;
    ASSERT_TRUE(recordingStarts());
    clock.start();
    ASSERT_TRUE(waitUntil([] { return !state.isRecording; }, 5s));
    EXPECT_GE(clock.elapsed(), 550);
    ASSERT_TRUE(waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s));
    EXPECT_NEAR(static_cast<double>(state.audioBuffer->length()) / rate, 0.6, 0.2);

    // Stopped by hand after 300 ms and started again at once: the new one
    // runs its own 600 ms, not what was left of the first one's.
    ASSERT_TRUE(recordingStarts());
    pumpEvents(300ms);
    controls.button->click();
    ASSERT_FALSE(state.isRecording);
    ASSERT_TRUE(recordingStarts());
    clock.restart();
    ASSERT_TRUE(waitUntil([] { return !state.isRecording; }, 5s));
    EXPECT_GE(clock.elapsed(), 550);
}

TEST_F(MicrophoneOnJack, AMicrophoneThatGoesAwayEndsTheRecordingWithWhatWasCaptured) {
    ASSERT_TRUE(recordingStarts());
    pumpEvents(500ms);
    source.reset();
    ASSERT_TRUE(waitUntil([] { return !state.isRecording; }, 5s)) << "the recording went on without its microphone";
    ASSERT_TRUE(waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s));
    EXPECT_GT(state.audioBuffer->length(), static_cast<std::size_t>(0.4 * rate));
    EXPECT_EQ(controls.button->text(), "● REC");

    // The next press starts a new recording.
    ASSERT_NO_FATAL_FAILURE(plugSource());
    state.micDeviceId = source->clientName();
    ASSERT_TRUE(recordingStarts());
}

TEST_F(MicrophoneOnJack, AChosenMicrophoneThatIsNotThereIsRefusedWithTheHint) {
    state.micDeviceId = "no-such-input";
    auto previous = engine::AudioBuffer::create(1, 100, rate);
    state.audioBuffer = previous;
    controls.button->click();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); }));
    EXPECT_EQ(dialogs->notices[0],
              "Microphone access denied\n\nMake sure you're using HTTPS or localhost and microphone is connected.");
    EXPECT_FALSE(state.isRecording);
    EXPECT_EQ(state.audioBuffer, previous);
    EXPECT_EQ(controls.button->text(), "● REC");
}

TEST_F(MicrophoneOnJack, ASecondPressWhileTheMicrophoneOpensLeavesOneRecordingThatStops) {
    controls.button->click();
    controls.button->click();
    ASSERT_TRUE(waitUntil([] { return state.isRecording; }));
    pumpEvents(300ms);
    EXPECT_EQ(source->listeners().size(), 1u);
    ASSERT_TRUE(recordingBecomesTheSample());
    EXPECT_TRUE(source->listeners().empty());
}

TEST_F(MicrophoneOnJack, TheLiveOutputPlaysOnUntouchedWhileRecording) {
    setMasterVolume(0.5);
    std::size_t atStart = 0, atStop = 0;
    TAKE_WHOLE_OR_SKIP([&] {
        loadHeldLoop(0.5f);
        state.sampleName.clear();
        return output.record([&] {
            playSlice(0);
            ASSERT_TRUE(output.captureUntil(output.frames(0.3)));
            atStart = output.captured();
            ASSERT_TRUE(recordingStarts());
            pumpEvents(500ms);
            controls.button->click();
            atStop = output.captured();
            ASSERT_TRUE(output.captureFor(0.3));
            stopAllSound();
            ASSERT_TRUE(output.captureFor(0.3));
            ASSERT_TRUE(waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s));
        });
    });
    const double level = 0.5 * 0.8 * 0.5 * std::cos(std::numbers::pi / 4);
    ASSERT_NO_FATAL_FAILURE(output.checkHeldAcross(level, atStart, atStop));
}

// Every JACK client of this program is opened with its threads marked: the
// output's render, the microphone's capture and the test clients.
class MicrophoneOnJackThreads : public MicrophoneOnJack {
protected:
    void SetUp() override {
        JackThreadAllocations::startMarking();
        MicrophoneOnJack::SetUp();
    }
    void TearDown() override {
        MicrophoneOnJack::TearDown();
        JackThreadAllocations::stopMarking();
    }
};

TEST_F(MicrophoneOnJackThreads, RecordingBesidePlayingVoicesAllocatesNothingOnJackThreads) {
    loadSample(2, [](std::size_t i) { return 0.001 * static_cast<double>(i % 100); });
    auto slice = std::make_shared<Slice>();
    slice->start = 0;
    slice->end = 0.5;
    state.slices = {slice};
    ASSERT_TRUE(recordingStarts());
    pumpEvents(300ms);
    ASSERT_GT(JackThreadAllocations::threadsStarted.load(), 0) << "JACK's threads were not marked";

    JackThreadAllocations::resetCounts();
    for (int i = 0; i < 20; ++i) {
        playSlice(0);
        pumpEvents(25ms);
        stopSlice(0);
        pumpEvents(25ms);
    }
    ASSERT_TRUE(state.isRecording);
    EXPECT_GE(recorder->capturedFrames(), static_cast<long long>(rate));
    EXPECT_EQ(JackThreadAllocations::allocations.load(), 0);
    EXPECT_EQ(JackThreadAllocations::frees.load(), 0);
}

}  // namespace
}  // namespace norv::test
