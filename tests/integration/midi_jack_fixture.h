#pragma once
// A controller played through a JACK MIDI output port opened by the test, on
// the JACK server of the test run, with the MIDI status widgets to read.
#include "input/midi/midi_input.h"
#include "support/midi_status_widgets.h"
#include "support/test_env.h"
#include "support/virtual_midi_controller.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norv::test {

using Bytes = std::vector<unsigned char>;
using Notes = std::vector<std::pair<int, int>>;

class MidiJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
        setMidiNoteHandler([this](int note, int velocity, const MidiNoteTiming&) { notes.push_back({note, velocity}); });
    }
    void TearDown() override {
        shutdownMIDI();
        setMidiNoteHandler(nullptr);
    }

    void plugController() { controller.emplace("Test Controller", "keys"); }
    void send(const Bytes& message) { controller->send(message); }
    // JACK drops the events of a cycle a client misses on a busy machine, so a
    // message is sent again until its effect shows (JACK never delays one that long).
    template <typename Effect>
    bool sendUntil(const Bytes& message, Effect effect) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            send(message);
            if (waitUntil(effect, std::chrono::milliseconds(500))) return true;
        }
        return false;
    }
    bool play(const Bytes& message) {
        const std::size_t before = notes.size();
        return sendUntil(message, [&] { return notes.size() > before; });
    }

    bool waitForStatus(const std::string& text) {
        return waitUntil([&] { return widgets.statusText() == text; });
    }

    MidiStatusWidgets widgets;
    std::optional<VirtualMidiController> controller;
    Notes notes;
};

}  // namespace norv::test
