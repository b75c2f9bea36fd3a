// The microphone and MIDI lists on the servers desktops run: a PulseAudio
// server and a PipeWire session of the test's own, with a virtual
// microphone (a null sink's monitor) that hears a known signal. The list
// names the microphone, a recording from it becomes the sample, and the
// MIDI status says plainly, to assistive technology too, that there is no
// MIDI system. Skipped, saying why, where the server cannot start.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "integration/pulse_protocol_fixture.h"
#include "model/state.h"
#include "recording/recording_controls.h"
#include "support/pulse_capture.h"
#include "support/pulse_playback.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;
using Server = PrivateSoundServer;

// A tone per channel, each at its own level and pitch.
struct Tone {
    double level;
    double hertz;
};
constexpr Tone kTones[2] = {{0.5, 440}, {0.25, 660}};

std::vector<float> toneSignal(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * PulsePlayback::kRate);
    std::vector<float> interleaved(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        for (unsigned c = 0; c < 2; ++c)
            interleaved[i * 2 + c] = static_cast<float>(
                kTones[c].level * std::sin(2 * std::numbers::pi * kTones[c].hertz * double(i) / PulsePlayback::kRate));
    return interleaved;
}

struct Heard {
    double rms = 0;
    double hertz = 0;
};

// The level of frames [from, to) and their pitch, from the median distance
// between rising zero crossings: a busy machine may make the recorder keep a
// lost moment as silence, which must not read as a lower pitch.
Heard hear(const float* x, std::size_t from, std::size_t to, double rate) {
    Heard heard;
    std::vector<std::size_t> periods;
    std::optional<std::size_t> lastRise;
    for (std::size_t i = from; i < to; ++i) {
        heard.rms += double(x[i]) * x[i];
        if (i > from && x[i - 1] < 0 && x[i] >= 0) {
            if (lastRise) periods.push_back(i - *lastRise);
            lastRise = i;
        }
    }
    heard.rms = std::sqrt(heard.rms / double(to - from));
    if (!periods.empty()) {
        std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
        heard.hertz = rate / double(periods[periods.size() / 2]);
    }
    return heard;
}

class ListsOnPulseProtocol : public OnPulseProtocolTest {
protected:
    QComboBox* micSelect() const { return controls().find<QComboBox>("micSelect"); }
    QPushButton* recButton() const { return controls().find<QPushButton>("recBtn"); }
};

TEST_P(ListsOnPulseProtocol, TheVirtualMicrophoneIsListedAndASecondFromItBecomesTheSample) {
    ASSERT_TRUE(server->addVirtualMicrophone()) << server->failure();
    PulsePlayback playing(server->pulseServer(), Server::kMicrophoneFeed, toneSignal(1.0));
    ASSERT_TRUE(playing.ok()) << playing.error();

    {
        // An idle null sink sleeps for up to seconds before it renders what
        // has begun to play: the microphone is heard once its monitor delivers.
        PulseCapture heard(server->pulseServer(), Server::kMicrophone, 0.2);
        ASSERT_TRUE(heard.ok()) << heard.error();
        ASSERT_TRUE(heard.waitForFrames(PulseCapture::kRate / 10, 5s)) << "the virtual microphone stays silent";
    }
    QComboBox* select = micSelect();
    ASSERT_NE(select, nullptr);
    state.micDeviceId.clear();
    populateMicList();
    ASSERT_TRUE(waitUntil([&] { return select->findData(QString(Server::kMicrophone)) >= 0; }))
        << "listed: " << select->count() << " entries, the first " << select->itemText(0).toStdString();
    const int entry = select->findData(QString(Server::kMicrophone));
    // Shown by the server's description of it.
    EXPECT_TRUE(select->itemText(entry).startsWith("Monitor of ")) << select->itemText(entry).toStdString();

    select->setCurrentIndex(entry);
    EXPECT_EQ(state.micDeviceId, Server::kMicrophone);
    recButton()->click();
    ASSERT_TRUE(waitUntil([] { return state.isRecording; })) << "the recording did not start";
    pumpEvents(1000ms);
    recButton()->click();
    ASSERT_TRUE(waitUntil([] { return state.sampleName.rfind("rec_", 0) == 0; }, 10s));

    const auto& sample = *state.audioBuffer;
    const double rate = sample.sampleRate();
    ASSERT_EQ(sample.numberOfChannels(), 2u);
    EXPECT_EQ(rate, context->sampleRate());
    EXPECT_GT(sample.length(), static_cast<std::size_t>(0.8 * rate));
    EXPECT_LT(sample.length(), static_cast<std::size_t>(1.8 * rate));
    // The server's start-up latency aside, each channel is its tone.
    const auto settled = static_cast<std::size_t>(0.2 * rate);
    ASSERT_GT(sample.length(), settled + static_cast<std::size_t>(0.4 * rate));
    for (unsigned c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "left" : "right");
        const Heard heard = hear(sample.getChannelData(c), settled, sample.length(), rate);
        EXPECT_NEAR(heard.rms, kTones[c].level / std::numbers::sqrt2, 0.05 * kTones[c].level);
        EXPECT_NEAR(heard.hertz, kTones[c].hertz, 0.02 * kTones[c].hertz);
    }
}

TEST_P(ListsOnPulseProtocol, WithoutAMidiSystemTheMidiStatusSaysUnavailableToAssistiveTechnologyToo) {
    auto* status = controls().find<QLabel>("midiStatusText");
    auto* devices = controls().find<QLabel>("midiDeviceInfo");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(devices, nullptr);
    ASSERT_TRUE(waitUntil([&] { return status->text() == "MIDI: Unavailable"; }))
        << "the status reads " << status->text().toStdString();
    EXPECT_EQ(devices->text(), "Web MIDI not supported");
    for (QLabel* label : {status, devices}) {
        QAccessibleInterface* seen = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(seen->text(QAccessible::Name), label->text());
        EXPECT_FALSE(seen->state().invisible) << label->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ListsOnPulseProtocol, pulseProtocolServers(), soundServerCaseName);

}  // namespace
}  // namespace norv::test
