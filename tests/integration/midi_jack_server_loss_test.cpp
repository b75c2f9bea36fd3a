// A JACK server that goes away while its MIDI ports are listened to: the
// devices are gone, nothing breaks. Uses a server of its own, not the shared one.
#include "input/midi/midi_input.h"
#include "support/midi_status_widgets.h"
#include "support/virtual_midi_controller.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace norv {
namespace {

class MidiJackServerLossTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("jackd").isEmpty()) GTEST_SKIP() << "no jackd";
        if (const char* s = std::getenv("JACK_DEFAULT_SERVER")) savedServer = s;
        const std::string name = "norv-midi-loss-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
        jackd.start("jackd", {"-n", QString::fromStdString(name), "-r", "-d", "dummy", "-r", "48000", "-p", "256"});
        ASSERT_TRUE(jackd.waitForStarted());
        const bool started = test::waitUntil(
            [&] {
                try {
                    controller.emplace("Test Controller", "keys");
                    return true;
                } catch (const std::runtime_error&) {
                    return false;
                }
            },
            std::chrono::seconds(10));
        // A second JACK server beside the test server does not always come up on a
        // loaded machine; without it there is nothing to lose.
        if (!started) GTEST_SKIP() << "private JACK server did not start";
    }
    void TearDown() override {
        shutdownMIDI();
        controller.reset();
        if (jackd.state() != QProcess::NotRunning) {
            jackd.terminate();
            jackd.waitForFinished();
        }
        if (savedServer) setenv("JACK_DEFAULT_SERVER", savedServer->c_str(), 1);
        else unsetenv("JACK_DEFAULT_SERVER");
    }

    std::optional<std::string> savedServer;
    QProcess jackd;
    std::optional<test::VirtualMidiController> controller;
    test::MidiStatusWidgets widgets;
};

TEST_F(MidiJackServerLossTest, DevicesVanishWithTheServer) {
    initMIDI();
    ASSERT_TRUE(test::waitUntil([&] { return widgets.statusText() == "MIDI: Connected"; }));
    EXPECT_EQ(widgets.deviceLine(), "Test Controller:keys");

    jackd.terminate();
    ASSERT_TRUE(jackd.waitForFinished());
    ASSERT_TRUE(test::waitUntil([&] { return widgets.statusText() == "MIDI: No devices"; }));
    EXPECT_EQ(widgets.deviceLine(), "Connect a MIDI device");
}

}  // namespace
}  // namespace norv
