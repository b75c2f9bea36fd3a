// MIDI from a JACK server reaches the user-interface thread without any
// allocation on JACK's threads: every thread the JACK client library starts in
// this program is marked, and allocations made on a marked thread are counted
// while notes stream in.
#include "integration/midi_jack_fixture.h"

#include <gtest/gtest.h>

#include "integration/jack_thread_allocations_fixture.h"

namespace norv::test {
namespace {

class MidiJackRealtimeTest : public MidiJackTest {
protected:
    void SetUp() override {
        MidiJackTest::SetUp();
        JackThreadAllocations::startMarking();
    }
    void TearDown() override {
        MidiJackTest::TearDown();
        controller.reset();
        JackThreadAllocations::stopMarking();
    }
};

TEST_F(MidiJackRealtimeTest, NotesStreamingInAllocateNothingOnJackThreads) {
    plugController();
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: Connected")) << widgets.statusText();
    ASSERT_TRUE(play({0x90, 60, 100}));
    ASSERT_GT(JackThreadAllocations::threadsStarted.load(), 0) << "JACK's threads were not marked";

    JackThreadAllocations::resetCounts();
    notes.clear();
    constexpr int kNotes = 1000;
    for (int i = 0; i < kNotes; ++i) {
        const auto note = static_cast<unsigned char>(36 + i % 48);
        send({0x90, note, 100});
        send({0x80, note, 0});
        if (i % 20 == 0) pumpEvents(std::chrono::milliseconds(5));
    }
    // A cycle the controller misses on a busy machine loses its events: most arrive.
    waitUntil([&] { return notes.size() == 2u * kNotes; }, std::chrono::seconds(10));
    EXPECT_GT(notes.size(), std::size_t(kNotes));
    EXPECT_EQ(JackThreadAllocations::allocations.load(), 0);
    EXPECT_EQ(JackThreadAllocations::frees.load(), 0);
}

}  // namespace
}  // namespace norv::test
