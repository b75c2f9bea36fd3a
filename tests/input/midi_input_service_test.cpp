/*
 * Runs a MidiInputService over fake MIDI ports that the tests plug, unplug and send from, and
 * checks what reaches a MidiEventQueue. A test usually plugs its ports, calls start(), and waits
 * for the device report that shows they are listened to before it sends anything. Reports and
 * messages come through the one queue; the test thread drains it into a growing list, and both
 * waitForDevices() and messages() read that list. The later tests deliberately leave the queue
 * undrained to check its wake-up signal and what is given up when it is full.
 */
#include "input/midi/midi_input_service.h"
#include "fake_midi_system_fixture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <map>

#include <poll.h>

#include <thread>

namespace norv {
namespace {

using test::FakeMidiPorts;
using Names = std::vector<std::string>;

// Plays the user-interface thread: takes what the service reports.
class MidiInputServiceTest : public ::testing::Test {
protected:
    // Building the service starts it, so ports plugged before this call belong to its first
    // report. An empty list stands for a machine with no MIDI system, while a system without ports
    // is still a system.
    void start(std::vector<std::shared_ptr<FakeMidiPorts>> systems) {
        service = std::make_unique<MidiInputService>(test::connectFakeSystems(std::move(systems)), queue);
    }

    // Taking empties the queue, but the events are kept here for the whole test, so later counts
    // include what earlier calls collected.
    void collect() {
        for (auto& e : queue.takeAll()) events.push_back(std::move(e));
    }
    // The device names of the latest report, once one satisfies the condition.
    bool waitForDevices(const Names& expected) {
        // Searches backwards and judges only the newest device report. An older match does not
        // count: after {} and then {"Pads"}, waiting for {} again goes on until a new empty report
        // arrives.
        return test::waitUntil([&] {
            collect();
            for (auto it = events.rbegin(); it != events.rend(); ++it)
                if (auto* d = std::get_if<MidiDevicesChanged>(&*it)) return d->names == expected;
            return false;
        });
    }
    // Returns all messages since the start of the test, not just the new ones, in the order they
    // were taken.
    std::vector<std::vector<unsigned char>> messages() {
        collect();
        std::vector<std::vector<unsigned char>> out;
        for (auto& e : events)
            if (auto* m = std::get_if<MidiMessageArrived>(&e)) out.push_back(m->bytes);
        return out;
    }

    // A zero timeout makes poll() answer at once, and it reads nothing from the descriptor, so
    // asking does not use up the wake-up.
    bool woken() const {
        pollfd wake{queue.wakeDescriptor(), POLLIN, 0};
        return poll(&wake, 1, 0) == 1;
    }

    // Declared before the service, which is handed it, so that it is destroyed after the service.
    MidiEventQueue queue;
    std::vector<MidiEvent> events;
    std::unique_ptr<MidiInputService> service;
    std::shared_ptr<FakeMidiPorts> ports = std::make_shared<FakeMidiPorts>();
};

TEST_F(MidiInputServiceTest, NoMidiSystemMeansAccessFailed) {
    start({});
    ASSERT_TRUE(test::waitUntil([&] { collect(); return !events.empty(); }));
    // Two more poll intervals give a repeated failure report time to show up, which would break
    // the count of one.
    test::pumpEvents(std::chrono::milliseconds(2 * MidiInputService::kPollInterval));
    collect();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<MidiUnavailable>(events[0]));
}

// The open checks follow the first report without waiting, so the ports have to be open by the
// time their names can be taken from the queue.
TEST_F(MidiInputServiceTest, AccessAnnouncesTheDevicesPresentAndOpensThem) {
    ports->plug("k", "Keys");
    ports->plug("p", "Pads");
    start({ports});
    ASSERT_TRUE(test::waitUntil([&] { collect(); return !events.empty(); }));
    ASSERT_TRUE(std::holds_alternative<MidiDevicesChanged>(events[0]));
    EXPECT_EQ(std::get<MidiDevicesChanged>(events[0]).names, (Names{"Keys", "Pads"}));
    EXPECT_TRUE(ports->isOpen("k"));
    EXPECT_TRUE(ports->isOpen("p"));
}

// An empty list of names still has to be reported, since it tells "no devices" apart from
// MidiUnavailable.
TEST_F(MidiInputServiceTest, AccessWithoutDevicesIsAnnouncedToo) {
    start({ports});
    ASSERT_TRUE(test::waitUntil([&] { collect(); return !events.empty(); }));
    ASSERT_TRUE(std::holds_alternative<MidiDevicesChanged>(events[0]));
    EXPECT_TRUE(std::get<MidiDevicesChanged>(events[0]).names.empty());
}

TEST_F(MidiInputServiceTest, PortsThatComeAndGoAreFollowed) {
    start({ports});
    ASSERT_TRUE(waitForDevices({}));

    ports->plug("k", "Keys");
    ASSERT_TRUE(waitForDevices({"Keys"}));
    EXPECT_TRUE(ports->isOpen("k"));
    ports->plug("p", "Pads");
    ASSERT_TRUE(waitForDevices({"Keys", "Pads"}));

    // Only the port that went away may be closed. The closing is checked without a wait, so it has
    // to come before the report that leaves the name out.
    ports->unplug("k");
    ASSERT_TRUE(waitForDevices({"Pads"}));
    EXPECT_FALSE(ports->isOpen("k"));
    ports->unplug("p");
    ASSERT_TRUE(waitForDevices({}));
    EXPECT_EQ(ports->openCount(), 0);

    // A device plugged in again is opened again.
    ports->plug("k", "Keys");
    ASSERT_TRUE(waitForDevices({"Keys"}));
    EXPECT_TRUE(ports->isOpen("k"));
}

TEST_F(MidiInputServiceTest, UnchangedPortSetIsNotAnnouncedAgain) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    // Three poll intervals let the service look at the same ports again. The count covers the
    // whole test, so the one report allowed is the first.
    test::pumpEvents(std::chrono::milliseconds(3 * MidiInputService::kPollInterval));
    collect();
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const MidiEvent& e) { return std::holds_alternative<MidiDevicesChanged>(e); }),
              1);
}

TEST_F(MidiInputServiceTest, MessagesOfEveryPortArriveInOrderNoneLost) {
    ports->plug("a", "A");
    ports->plug("b", "B");
    start({ports});
    ASSERT_TRUE(waitForDevices({"A", "B"}));

    // Both ports send at once, far faster than any MIDI cable, while this
    // thread takes what arrives.
    constexpr int kPerPort = 5000;
    // Splits the counter over two seven-bit data bytes: 300 is sent as 2 and 44, and (2 << 7) | 44
    // gives 300 again. The status byte doubles as the mark of the sending port. The short sleep
    // after each hundred messages gives the test thread time to drain the queue, which drops
    // messages once full. A failed ASSERT leaves only this lambda, and the total then falls short.
    auto sendAll = [&](const std::string& id, unsigned char tag) {
        for (int i = 0; i < kPerPort; ++i) {
            ASSERT_TRUE(ports->send(id, {tag, static_cast<unsigned char>(i >> 7), static_cast<unsigned char>(i & 0x7F)}));
            if (i % 100 == 99) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::thread a(sendAll, "a", 0xA0), b(sendAll, "b", 0xB0);
    // The result is kept and asserted after the joins: an ASSERT returning from the test with a
    // thread still joinable would end the whole program.
    const bool allArrived = test::waitUntil([&] { return messages().size() == 2u * kPerPort; });
    a.join();
    b.join();
    ASSERT_TRUE(allArrived) << messages().size();
    std::map<unsigned char, int> next;
    for (const auto& m : messages()) {
        ASSERT_EQ(m.size(), 3u);
        // Each port has its own expected counter, starting at zero when first looked up. A gap, a
        // repeat or a swap within one port fails, while the two ports may interleave freely.
        EXPECT_EQ((m[1] << 7) | m[2], next[m[0]]++) << "port " << int(m[0]);
    }
    EXPECT_EQ(next[0xA0], kPerPort);
    EXPECT_EQ(next[0xB0], kPerPort);
}

TEST_F(MidiInputServiceTest, TheConsumerIsWokenOnceUntilItTakesTheEvents) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    // Taking the device report has to clear the wake-up as well, or the next checks would see a
    // stale one.
    EXPECT_FALSE(woken());
    ASSERT_TRUE(ports->send("k", {0x90, 60, 1}));
    ASSERT_TRUE(ports->send("k", {0x80, 60, 0}));
    EXPECT_TRUE(woken());
    EXPECT_EQ(messages().size(), 2u);
    // messages() drained the queue just above, so the descriptor is quiet until the next send
    // makes it readable again.
    EXPECT_FALSE(woken());
    ASSERT_TRUE(ports->send("k", {0x90, 61, 1}));
    EXPECT_TRUE(woken());
}

// With nobody taking them, a flood fills the queue: other messages beyond its
// room are dropped, note-ons stop short of the room kept for note-offs, and
// the last word on every note arrives, after its earlier ones.
TEST_F(MidiInputServiceTest, AFullQueueDropsOtherMessagesBeyondItsRoom) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    const std::size_t room = MidiMessageRing::kCapacity;
    // Control changes, which have no claim to the room kept for notes. Masking with 0x7F keeps the
    // last byte a valid data byte.
    for (std::size_t i = 0; i < room + 100; ++i) ASSERT_TRUE(ports->send("k", {0xB0, 1, static_cast<unsigned char>(i & 0x7F)}));
    EXPECT_EQ(messages().size(), room);
    ASSERT_TRUE(ports->send("k", {0xB0, 1, 5}));
    // Draining made room again, so one more message gets in. The list still holds the earlier
    // ones, hence room + 1.
    EXPECT_EQ(messages().size(), room + 1);
}

TEST_F(MidiInputServiceTest, AFloodOfNoteOnsLeavesRoomForTheNoteOff) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    const std::size_t room = MidiMessageRing::kCapacity;
    for (std::size_t i = 0; i < room + 100; ++i) ASSERT_TRUE(ports->send("k", {0x90, 60, 100}));
    ASSERT_TRUE(ports->send("k", {0x80, 60, 0}));
    const auto all = messages();
    // Note-ons are refused once only kNoteOffRoom places are left, and the single note-off then
    // takes one of those, which accounts for the + 1.
    ASSERT_EQ(all.size(), room - MidiEventQueue::kNoteOffRoom + 1);
    EXPECT_EQ(all.back(), (std::vector<unsigned char>{0x80, 60, 0}));
}

// Taps on many notes, far more than the queue holds: every note's last word
// is its note-off, whatever was lost in between.
TEST_F(MidiInputServiceTest, AFloodOfTapsEndsWithEveryNoteReleased) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    for (int i = 0; i < 20000; ++i) {
        // Cycles through the 48 notes 36 to 83.
        const auto note = static_cast<unsigned char>(36 + i % 48);
        ASSERT_TRUE(ports->send("k", {0x90, note, 100}));
        ASSERT_TRUE(ports->send("k", {0x80, note, 0}));
        // Comes at i = 19990, after the last tap of note 40 at i = 19972; the next would be at
        // 20020. The extra note-on is therefore that note's last word, and it has to survive the
        // flood like the note-offs do.
        if (i == 20000 - 10) ASSERT_TRUE(ports->send("k", {0x90, 40, 100}));  // held at the end
    }
    std::map<int, unsigned char> lastStatus;
    // Later messages overwrite earlier ones, so what remains is each note's final status. The size
    // check below makes sure that no note vanished altogether.
    for (const auto& m : messages()) lastStatus[m[1]] = m[0];
    ASSERT_EQ(lastStatus.size(), 48u);
    for (const auto& [note, status] : lastStatus) EXPECT_EQ(status, note == 40 ? 0x90 : 0x80) << note;
}

// Longer messages are cut to their first three bytes, and shorter ones are not padded: the clock
// byte stays a single byte.
TEST_F(MidiInputServiceTest, MessagesKeepAtMostThreeBytes) {
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    ASSERT_TRUE(ports->send("k", {0xF8}));
    ASSERT_TRUE(ports->send("k", {0x90, 60, 100, 0x12, 0x34}));
    EXPECT_EQ(messages(), (std::vector<std::vector<unsigned char>>{{0xF8}, {0x90, 60, 100}}));
}

TEST_F(MidiInputServiceTest, PortThatFailsToOpenIsListedAndRetried) {
    ports->refuseToOpen("k", true);
    ports->plug("k", "Keys");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys"}));
    // A second attempt shows that the service retries by itself, with no change in the set of
    // ports to prompt it.
    ASSERT_TRUE(test::waitUntil([&] { return ports->openAttempts("k") >= 2; }));
    EXPECT_FALSE(ports->isOpen("k"));

    ports->refuseToOpen("k", false);
    ASSERT_TRUE(test::waitUntil([&] { return ports->isOpen("k"); }));
    ASSERT_TRUE(ports->send("k", {0x90, 60, 1}));
    ASSERT_TRUE(test::waitUntil([&] { return messages().size() == 1; }));
}

// Both ports share an id but name no common underlying device, so neither may be taken for a
// duplicate of the other.
TEST_F(MidiInputServiceTest, EverySystemIsListenedTo) {
    auto jack = std::make_shared<FakeMidiPorts>();
    ports->plug("same", "Keys");
    jack->plug("same", "Keys:out");
    start({ports, jack});
    ASSERT_TRUE(waitForDevices({"Keys", "Keys:out"}));
    EXPECT_TRUE(ports->isOpen("same"));
    EXPECT_TRUE(jack->isOpen("same"));
}

// One device under two systems (the ALSA sequencer and a JACK server that
// bridges it) is listed and opened once, through the first system; when that
// system loses it, the other takes over.
TEST_F(MidiInputServiceTest, ADeviceUnderTwoSystemsIsOpenedOnce) {
    auto jack = std::make_shared<FakeMidiPorts>();
    ports->plug("nanoKEY2:nanoKEY2 MIDI 1 20:0", "nanoKEY2 MIDI 1", "20:0");
    jack->plug("Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1", "nanoKEY2 MIDI 1", "20:0");
    jack->plug("Test Controller:keys", "Test Controller:keys");
    start({ports, jack});
    ASSERT_TRUE(waitForDevices({"nanoKEY2 MIDI 1", "Test Controller:keys"}));
    EXPECT_TRUE(ports->isOpen("nanoKEY2:nanoKEY2 MIDI 1 20:0"));
    EXPECT_FALSE(jack->isOpen("Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1"));
    // Stricter than the check before it: the duplicate may not even have been tried and closed
    // again.
    EXPECT_EQ(jack->openAttempts("Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1"), 0);

    ports->unplug("nanoKEY2:nanoKEY2 MIDI 1 20:0");
    // The names are the same before and after the takeover, so a device report could not tell when
    // it happened; the opened port can.
    ASSERT_TRUE(test::waitUntil([&] { return jack->isOpen("Midi-Bridge:nanoKEY2 1:(capture_0) nanoKEY2 MIDI 1"); }));
    EXPECT_EQ(ports->openCount(), 0);
    test::pumpEvents(std::chrono::milliseconds(2 * MidiInputService::kPollInterval));
    collect();
    // The newest event of all has to be a device report, and it has to name the device once,
    // though it now comes from the other system.
    const auto* last = std::get_if<MidiDevicesChanged>(&events.back());
    ASSERT_TRUE(last);
    EXPECT_EQ(last->names, (Names{"nanoKEY2 MIDI 1", "Test Controller:keys"}));
}

TEST_F(MidiInputServiceTest, StoppingClosesEveryPort) {
    ports->plug("k", "Keys");
    ports->plug("p", "Pads");
    start({ports});
    ASSERT_TRUE(waitForDevices({"Keys", "Pads"}));
    // Destroying the service has to close the ports before it returns, as the checks follow at
    // once.
    service.reset();
    EXPECT_EQ(ports->openCount(), 0);
    EXPECT_FALSE(ports->send("k", {0x90, 60, 1}));
}

}  // namespace
}  // namespace norv
