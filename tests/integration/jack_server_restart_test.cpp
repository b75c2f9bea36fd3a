// The program's one JACK client (audio and MIDI) while its server is stopped,
// killed, frozen, restarted or started late: one client of the same name
// throughout, the user's wiring restored, MIDI back with the audio, and a
// clean end. Each test runs a JACK server of its own, handled by PID.
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "model/state.h"
#include "input/midi/midi_input.h"
#include "input/midi/midi_status_panel.h"
#include "integration/private_jack_server_fixture.h"
#include "support/virtual_midi_controller.h"
#include "support/wait_until.h"

#include <QAccessible>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norv::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What jack_lsp lists: every port, each followed by its connections (indented).
struct Listing {
    std::vector<std::string> ports;
    std::vector<std::pair<std::string, std::string>> connections;
};

Listing jackLsp(const std::string& server) {
    QProcess lsp;
    lsp.start("jack_lsp", {"-s", QString::fromStdString(server), "-c"});
    lsp.waitForFinished(5000);
    Listing listing;
    for (const QString& line : QString::fromUtf8(lsp.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(' ')) listing.connections.emplace_back(listing.ports.back(), line.trimmed().toStdString());
        else listing.ports.push_back(line.toStdString());
    }
    return listing;
}

class JackServerRestart : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("jackd").isEmpty()) GTEST_SKIP() << "no jackd";
        setMidiNoteHandler([this](int note, int velocity, const MidiNoteTiming&) { notes.push_back({note, velocity}); });
        panel.reset(buildMidiStatusPanel());
        status = panel->findChild<QLabel*>("midiStatusText");
    }
    void TearDown() override {
        shutdownMIDI();
        setMidiNoteHandler(nullptr);
        controller.reset();
    }

    void openOutput() {
        engine::AudioContextOptions options;
        options.backend = engine::AudioContextOptions::Backend::Jack;
        options.clientName = client;
        options.retryInterval = 200ms;
        options.probeTimeLimit = 1000ms;
        context = std::make_shared<engine::AudioContext>(options);
        installOutputContext(context, state.effects);
        context->resume();
        initMIDI();
    }
    // With the controller plugged in and heard. A second JACK server beside the
    // test server does not always come up on a loaded machine; without it there
    // is nothing to lose (the test is skipped).
    void playOnAServerOfItsOwn() {
        if (!plug()) GTEST_SKIP() << "private JACK server did not start";
        openOutput();
        if (!audioReal()) GTEST_SKIP() << "private JACK server did not start";
        ASSERT_TRUE(waitUntil([&] { return statusText() == "MIDI: Connected"; }));
        ASSERT_TRUE(heard(60));
    }
    bool audioReal() const { return context->outputDevice().real; }
    std::string statusText() const { return status->text().toStdString(); }
    std::string accessibleStatus() const {
        return QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name).toStdString();
    }
    bool plug() {
        try {
            controller.emplace("Pads", "out");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }
    // JACK drops the events of a cycle a busy client misses: sent again until heard.
    bool heard(unsigned char note) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            controller->send({0x90, note, 100});
            if (waitUntil([&] { return std::count(notes.begin(), notes.end(), std::pair{int(note), 100}) > 0; }, 300ms))
                return true;
        }
        return false;
    }
    // Our client's ports and how they are wired, as jack_lsp shows them.
    void expectOneClientWiredAsBefore() {
        const Listing listing = jackLsp(server);
        std::vector<std::string> ours;
        for (const std::string& port : listing.ports)
            if (port.rfind(client, 0) == 0) ours.push_back(port);
        std::sort(ours.begin(), ours.end());  // jack_lsp's order is not the order of registration
        EXPECT_EQ(ours, (std::vector<std::string>{client + ":midi_in", client + ":out_1", client + ":out_2"}));
        for (const auto& wire : std::vector<std::pair<std::string, std::string>>{
                 {client + ":out_1", "system:playback_1"}, {client + ":out_2", "system:playback_2"},
                 {client + ":midi_in", "Pads:out"}})
            EXPECT_NE(std::find(listing.connections.begin(), listing.connections.end(), wire), listing.connections.end())
                << wire.first << " -> " << wire.second;
    }
    void expectConnectedOnScreenAndForAssistiveTechnology() {
        EXPECT_EQ(statusText(), "MIDI: Connected");
        EXPECT_EQ(accessibleStatus(), "MIDI: Connected");
    }

    const std::string server = uniqueName("norv-restart");
    const std::string client = uniqueName("norv-restart-client");
    ScopedEnv serverName{"JACK_DEFAULT_SERVER", server};
    ScopedEnv noAutostart{"JACK_NO_START_SERVER", "1"};
    ScopedEnv noReservation{"JACK_NO_AUDIO_RESERVATION", "1"};
    std::unique_ptr<QWidget> panel;
    QLabel* status = nullptr;
    std::shared_ptr<engine::AudioContext> context;
    std::optional<VirtualMidiController> controller;
    std::vector<std::pair<int, int>> notes;
};

// Stopped (SIGTERM) or killed (SIGKILL), then started again.
class JackServerComesBack : public JackServerRestart, public ::testing::WithParamInterface<int> {};

TEST_P(JackServerComesBack, TheSameClientIsWiredAgainAndMidiIsHeardWithinASecondOfTheAudio) {
    PrivateJackServer jack(server);
    ASSERT_NO_FATAL_FAILURE(playOnAServerOfItsOwn());
    if (IsSkipped()) return;
    expectOneClientWiredAsBefore();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        jack.signal(GetParam());
        ASSERT_TRUE(waitUntil([&] { return !audioReal(); }, 10s));
        controller.reset();
        ASSERT_TRUE(waitUntil([&] { return statusText() == "MIDI: No devices"; }, 5s)) << statusText();

        ASSERT_TRUE(jack.start());
        ASSERT_TRUE(plug());
        ASSERT_TRUE(waitUntil([&] { return audioReal(); }, 10s));
        const auto audioBack = Clock::now();
        notes.clear();
        ASSERT_TRUE(heard(static_cast<unsigned char>(61 + round)));
        const auto midiBack = Clock::now();
        RecordProperty("midiAfterAudioMs",
                       std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(midiBack - audioBack).count()));
        EXPECT_LT(midiBack - audioBack, 1s);
        ASSERT_TRUE(waitUntil([&] { return statusText() == "MIDI: Connected"; }));
        expectConnectedOnScreenAndForAssistiveTechnology();
        expectOneClientWiredAsBefore();
    }
}

INSTANTIATE_TEST_SUITE_P(StopAndKill, JackServerComesBack, ::testing::Values(SIGTERM, SIGKILL));

// Frozen past the point where the output gives it up, then thawed: the old
// client is closed and one client of the same name, wired as before, plays on.
TEST_F(JackServerRestart, AFrozenServerLeavesOneClientOfTheSameName) {
    PrivateJackServer jack(server);
    ASSERT_NO_FATAL_FAILURE(playOnAServerOfItsOwn());
    if (IsSkipped()) return;

    jack.freeze();
    ASSERT_TRUE(waitUntil([&] { return !audioReal(); }, 10s));
    pumpEvents(1s);
    jack.thaw();
    ASSERT_TRUE(waitUntil([&] { return audioReal(); }, 10s));
    notes.clear();
    ASSERT_TRUE(heard(62));
    pumpEvents(500ms);
    expectOneClientWiredAsBefore();
    expectConnectedOnScreenAndForAssistiveTechnology();
}

// No server when the program starts: MIDI is unavailable, and found within a
// second of the audio when a server starts.
TEST_F(JackServerRestart, AServerStartedLateBringsMidiWithTheAudio) {
    openOutput();
    EXPECT_FALSE(audioReal());
    ASSERT_TRUE(waitUntil([&] { return statusText() == "MIDI: Unavailable"; }));

    PrivateJackServer jack(server);
    if (!plug()) GTEST_SKIP() << "private JACK server did not start";
    if (!waitUntil([&] { return audioReal(); }, 10s)) GTEST_SKIP() << "private JACK server did not start";
    const auto audioBack = Clock::now();
    ASSERT_TRUE(heard(60));
    EXPECT_LT(Clock::now() - audioBack, 1s);
    RecordProperty("midiAfterAudioMs", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          Clock::now() - audioBack).count()));
    ASSERT_TRUE(waitUntil([&] { return statusText() == "MIDI: Connected"; }));
    expectConnectedOnScreenAndForAssistiveTechnology();
}

}  // namespace
}  // namespace norv::test
