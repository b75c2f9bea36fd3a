// Following the JACK transport and being its timebase master allocate
// nothing on JACK's threads: 10,000 periods of starts, relocations, stops and
// tempo changes of a test master, then of the program's own run as master,
// on a private server with 64-frame periods.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"
#include "integration/jack_thread_allocations_fixture.h"
#include "integration/private_jack_server_fixture.h"
#include "model/state.h"
#include "sequencer/sequencer_actions.h"
#include "sequencer/scheduler/sync_choice.h"
#include "support/jack_output.h"
#include "support/jack_transport_client.h"
#include "support/test_env.h"

namespace norv::test {
namespace {

using Kind = JackTransportClient::Move::Kind;

// Polls every 5 ms from a running event loop, so timers and queued calls on this thread still get
// their turn. A timeout is not reported, so callers check the condition again afterwards.
void runUntil(const std::function<bool()>& done, int limitMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    // Tied to the loop, so a timer still pending when done() came first is dropped with it.
    QTimer::singleShot(limitMs, &loop, [&] { loop.quit(); });
    loop.exec();
}

TEST(JackTransportAllocations, TenThousandPeriodsOfFollowingAndOfBeingMasterAllocateNothingOnJackThreads) {
    if (!jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
    QStandardPaths::setTestModeEnabled(true);
    // Comes before output and master open their clients, since threads that already run cannot be
    // marked.
    JackThreadAllocations::startMarking();
    const std::string server = uniqueName("norv-transport-alloc");
    ScopedEnv serverName("JACK_DEFAULT_SERVER", server);
    PrivateJackServer jack(server, 64);
    if (!jack.started()) GTEST_SKIP() << "the private JACK server did not start";

    stopSequencer();
    state = State{};
    JackOutputCapture output;
    ASSERT_NO_FATAL_FAILURE(output.open("norv-transport-alloc", 1));
    auto sample = engine::AudioBuffer::create(1, 4800, output.rate);
    for (std::size_t i = 0; i < 480; ++i) sample->getChannelData(0)[i] = 0.5f;
    state.audioBuffer = sample;
    auto slice = std::make_shared<Slice>();
    slice->end = 0.01;
    state.slices = {slice};
    invalidateSliceEffectsCache();
    loadScene(0);
    for (int step = 0; step < 16; step += 2) (*currentPattern(state))[0][step] = StepState::Trigger;
    state.swingAmount = 40;

    SyncChoice::instance().setSource(SyncSource::JackTransport);
    JackTransportClient master("norv-transport-alloc-master", {{0, 120}, {96000, 97}, {192000, 140}}, 48000);
    ASSERT_TRUE(master.ok());
    std::vector<JackTransportClient::Move> script;
    // Each round starts from frame 0 at 120 BPM, jumps to between 150000 and 161000, past the
    // change to 97 BPM at 96000, then stops and returns to 0 so the next round crosses the change
    // again.
    for (int round = 0; round < 12; ++round) {
        script.push_back({Kind::Start, 0, -1, 40});
        script.push_back({Kind::Locate, 150000 + round * 1000, -1, 200});  // while rolling
        script.push_back({Kind::Stop, 0, -1, 250});
        script.push_back({Kind::Locate, 0, -1, 40});
    }
    master.start(std::move(script));
    // The first start, once everything is up, begins the count.
    runUntil([] { return state.isSequencerPlaying; }, 5000);
    ASSERT_TRUE(state.isSequencerPlaying) << "the sequencer never followed the transport";
    // Zero counts would also come from a creator JACK never called, so marked threads must be
    // shown to exist.
    ASSERT_GT(JackThreadAllocations::threadsStarted.load(), 0) << "JACK's threads were not marked";
    // Drops what opening the clients and starting up allocated, so only the running is judged.
    JackThreadAllocations::resetCounts();
    // Output time in 64-frame periods: at 48 kHz, 2 s give 2 * 48000 / 64 = 1500.
    const std::uint64_t first = output.context->currentTime() * output.rate / 64;
    runUntil([&] { return master.scriptDone(); }, 30000);
    EXPECT_TRUE(master.scriptDone());

    SyncChoice::instance().setSource(SyncSource::Internal);
    startSequencer();
    // Counted from first, so the periods spent following are included; at 48 kHz, 10,000 periods
    // last about 13.3 s, inside the limit.
    runUntil([&] { return output.context->currentTime() * output.rate / 64 > first + 10000; }, 30000);
    stopSequencer();
    const std::uint64_t periods = output.context->currentTime() * output.rate / 64 - first;
    master.stop();
    EXPECT_GE(periods, 10000u);
    // Read after both runs, so a single allocation while following or while master fails the test.
    EXPECT_EQ(JackThreadAllocations::allocations.load(), 0);
    EXPECT_EQ(JackThreadAllocations::frees.load(), 0);

    JackThreadAllocations::stopMarking();
    state = State{};
    invalidateSliceEffectsCache();
}

}  // namespace
}  // namespace norv::test
