// MIDI from a JACK server reaches the user-interface thread without any
// allocation on JACK's threads: every thread the JACK client library starts in
// this program is marked, and allocations made on a marked thread are counted
// while notes stream in.
#include "integration/midi_jack_fixture.h"

#include <jack/thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool onJackThread = false;
std::atomic<long> jackThreadAllocations{0};
std::atomic<long> jackThreadFrees{0};
std::atomic<int> jackThreadsStarted{0};

struct ThreadStart {
    void* (*function)(void*);
    void* arg;
};

void* runMarked(void* p) {
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    std::free(p);
    onJackThread = true;
    ++jackThreadsStarted;
    return start.function(start.arg);
}

int createMarkedThread(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*), void* arg) {
    auto* start = static_cast<ThreadStart*>(std::malloc(sizeof(ThreadStart)));
    if (!start) return ENOMEM;
    *start = {function, arg};
    const int result = pthread_create(thread, attributes, &runMarked, start);
    if (result != 0) std::free(start);
    return result;
}

}  // namespace

void* operator new(std::size_t size) {
    if (onJackThread) jackThreadAllocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && onJackThread) jackThreadFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace norv::test {
namespace {

class MidiJackRealtimeTest : public MidiJackTest {
protected:
    void SetUp() override {
        MidiJackTest::SetUp();
        jack_set_thread_creator(&createMarkedThread);
    }
    void TearDown() override {
        MidiJackTest::TearDown();
        controller.reset();
        jack_set_thread_creator(nullptr);
    }
};

TEST_F(MidiJackRealtimeTest, NotesStreamingInAllocateNothingOnJackThreads) {
    plugController();
    initMIDI();
    ASSERT_TRUE(waitForStatus("MIDI: Connected")) << widgets.statusText();
    ASSERT_TRUE(play({0x90, 60, 100}));
    ASSERT_GT(jackThreadsStarted.load(), 0) << "JACK's threads were not marked";

    jackThreadAllocations = 0;
    jackThreadFrees = 0;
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
    EXPECT_EQ(jackThreadAllocations.load(), 0);
    EXPECT_EQ(jackThreadFrees.load(), 0);
}

}  // namespace
}  // namespace norv::test
