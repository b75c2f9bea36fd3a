/*
 * Checks how raw MIDI bytes become notes, without ports or a service. A table of messages tests
 * channelOneNote() by itself; the other tests pass bytes to handleMidiMessage() and look at the
 * notes handed to the handler and at the flashing status dot. The random test ties the two
 * together by requiring the handler to be called exactly when channelOneNote() finds a note.
 */
#include "input/midi/midi_input.h"
#include "input/midi/midi_message.h"
#include "support/midi_status_widgets.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <random>

namespace norv {
namespace {

using Bytes = std::vector<unsigned char>;

// A message and the note it should give; nullopt means that it plays nothing. The text is shown
// when the case fails.
struct NoteCase {
    const char* what;
    Bytes message;
    std::optional<MidiNote> note;
};

class ChannelOneNotes : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ChannelOneNotes, ReadsOnlyNotesOnChannelOne) {
    const auto& c = GetParam();
    EXPECT_EQ(channelOneNote(c.message), c.note) << c.what;
}

// The status byte holds the kind of message in its upper half and the channel, counted from zero,
// in its lower half: 0x90 is a note-on for channel 1, 0x91 one for channel 2. Data bytes stay
// below 0x80, so a larger value in the place of a note or velocity spoils the message. Releases
// come out with velocity 0 whichever way they were sent: {0x80, 72, 90} gives {72, 0}.
INSTANTIATE_TEST_SUITE_P(
    Messages, ChannelOneNotes,
    ::testing::Values(NoteCase{"note-on", {0x90, 60, 100}, MidiNote{60, 100}},
                      NoteCase{"note-on, velocity 1", {0x90, 0, 1}, MidiNote{0, 1}},
                      NoteCase{"note-on, velocity 0 is a note-off", {0x90, 64, 0}, MidiNote{64, 0}},
                      NoteCase{"note-off with release velocity", {0x80, 72, 90}, MidiNote{72, 0}},
                      NoteCase{"note-on, channel 2", {0x91, 60, 100}, std::nullopt},
                      NoteCase{"note-off, channel 2", {0x81, 60, 0}, std::nullopt},
                      NoteCase{"note-on, channel 16", {0x9F, 60, 100}, std::nullopt},
                      NoteCase{"control change", {0xB0, 7, 100}, std::nullopt},
                      NoteCase{"timing clock", {0xF8}, std::nullopt},
                      NoteCase{"note-on without velocity", {0x90, 60}, std::nullopt},
                      NoteCase{"note-on alone", {0x90}, std::nullopt},
                      NoteCase{"empty", {}, std::nullopt},
                      NoteCase{"running status data only", {60, 100}, std::nullopt},
                      NoteCase{"status byte as note", {0x90, 0x90, 100}, std::nullopt},
                      NoteCase{"status byte as velocity", {0x90, 60, 0xF7}, std::nullopt},
                      NoteCase{"longer message: first three bytes", {0x90, 61, 5, 0x80, 61, 0}, MidiNote{61, 5}},
                      NoteCase{"system exclusive", {0xF0, 0x90, 60, 100, 0xF7}, std::nullopt}));

class MidiMessageHandling : public ::testing::Test {
protected:
    void SetUp() override {
        setMidiNoteHandler([this](int note, int velocity, const MidiNoteTiming&) { notes.push_back({note, velocity}); });
    }
    // The handler captures this fixture and would otherwise outlive it.
    void TearDown() override { setMidiNoteHandler(nullptr); }

    // Handles the message within the call, so the tests can check notes and dot straight
    // afterwards.
    void handle(const Bytes& message) { handleMidiMessage(message); }

    test::MidiStatusWidgets widgets;
    std::vector<MidiNote> notes;
};

TEST_F(MidiMessageHandling, ChannelOneNotesReachTheDispatcherInOrder) {
    handle({0x90, 60, 100});
    handle({0x90, 62, 1});
    handle({0x90, 60, 0});
    handle({0x80, 62, 64});
    EXPECT_EQ(notes, (std::vector<MidiNote>{{60, 100}, {62, 1}, {60, 0}, {62, 0}}));
}

TEST_F(MidiMessageHandling, EveryMessageFlashesTheDotForAMoment) {
    for (const Bytes& message : {Bytes{0x91, 60, 100}, Bytes{0xF8}, Bytes{0xFE}, Bytes{0x90, 60, 100}}) {
        // The dot has to be dark first, or the light left by the previous message would pass for
        // this one's.
        ASSERT_TRUE(test::waitUntil([&] { return !widgets.dotLit(); }));
        handle(message);
        EXPECT_TRUE(widgets.dotLit()) << int(message[0]);
        EXPECT_TRUE(widgets.dot->styleSheet().contains("#6366f1")) << int(message[0]);
    }
    // Four messages flashed, but only the last is a channel 1 note.
    EXPECT_EQ(notes, (std::vector<MidiNote>{{60, 100}}));

    ASSERT_TRUE(test::waitUntil([&] { return !widgets.dotLit(); }));
    // Once the flash is over, the dot returns to its status colour.
    EXPECT_TRUE(widgets.dot->styleSheet().contains("#22c55e"));
}

TEST_F(MidiMessageHandling, NotesOnOtherChannelsOnlyFlash) {
    for (unsigned char status = 0x81; status <= 0x8F; ++status) handle({status, 60, 100});
    for (unsigned char status = 0x91; status <= 0x9F; ++status) handle({status, 60, 100});
    EXPECT_TRUE(notes.empty());
    EXPECT_TRUE(widgets.dotLit());
}

TEST_F(MidiMessageHandling, RandomByteStreamsPlayOnlyWellFormedChannelOneNotes) {
    // The fixed seed repeats the same streams on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 8);
    // Bias towards note statuses so many well-formed and truncated notes occur.
    const unsigned char statuses[] = {0x90, 0x80, 0x91, 0xF0, 0xF7, 0xF8};
    for (int i = 0; i < 20000; ++i) {
        Bytes message(length(random));
        for (auto& b : message) b = static_cast<unsigned char>(byte(random));
        // Odd rounds get a status from the list in turn: i = 1 takes 0x90, i = 3 takes 0x80, and i
        // = 13 starts over with 0x90. Even rounds stay fully random, and empty messages stay
        // empty.
        if (!message.empty() && i % 2) message[0] = statuses[i / 2 % std::size(statuses)];
        const std::size_t before = notes.size();
        handle(message);
        const auto expected = channelOneNote(message);
        // One note at most for each message, and none for a malformed one. As channelOneNote()
        // itself supplies the expectation here, the checks below compare the note with the raw
        // bytes and the MIDI range instead.
        ASSERT_EQ(notes.size(), before + (expected ? 1 : 0));
        if (expected) {
            const MidiNote& played = notes.back();
            EXPECT_TRUE(message[0] == 0x90 || message[0] == 0x80);
            EXPECT_EQ(played.note, message[1]);
            EXPECT_LT(played.note, 128);
            EXPECT_LT(played.velocity, 128);
        }
    }
    // Guards against a run in which no message was a note and the checks above were skipped.
    EXPECT_FALSE(notes.empty());
}

// With the handler cleared and the window destroyed, a valid note and a truncated one both have to
// pass without effect.
TEST_F(MidiMessageHandling, WithoutDispatcherOrWidgetsNothingBreaks) {
    setMidiNoteHandler(nullptr);
    widgets.window.reset();
    handle({0x90, 60, 100});
    handle({0x90});
    EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace norv
