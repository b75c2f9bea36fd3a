// The real-time context on the silent device: the clock, events delivered by
// dispatchEvents, the render thread never allocating, and what a graph change
// costs the control thread.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "audio/engine/audio_context.h"
#include "audio/engine/engine_log.h"
#include "audio/engine/device/silent_device.h"
#include "audio/engine/offline_audio_context.h"
#include "audio/engine/render/render_quantum.h"
#include "render_fixture.h"
#include "support/thread_wakeups.h"

namespace {
std::atomic<long> renderThreadAllocations{0};
std::atomic<long> renderThreadFrees{0};
thread_local long threadAllocations = 0;
}  // namespace

// Counts allocations made while a thread renders audio (the test asserts
// none), and those of each thread.
void* operator new(std::size_t size) {
    if (norv::engine::onRenderThread()) renderThreadAllocations.fetch_add(1);
    ++threadAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && norv::engine::onRenderThread()) renderThreadFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace norv::engine::test {
namespace {

using namespace std::chrono_literals;

AudioContextOptions silentOptions() {
    AudioContextOptions options;
    options.backend = AudioContextOptions::Backend::Silent;
    options.bufferFrames = 128;
    return options;
}

template <class Pred>
bool waitFor(AudioContext& context, Pred done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        context.dispatchEvents();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Whether the context's event descriptor becomes readable within `limit`.
bool eventsWaitWithin(const AudioContext& context, std::chrono::milliseconds limit) {
    pollfd watched{context.eventDescriptor(), POLLIN, 0};
    return poll(&watched, 1, static_cast<int>(limit.count())) == 1;
}

TEST(RealtimeContext, StartsSuspendedAndTheClockAdvancesOnceResumed) {
    AudioContext context(silentOptions());
    EXPECT_EQ(context.state(), "suspended");
    EXPECT_EQ(context.sampleRate(), 48000.0);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(context.currentTime(), 0.0);
    context.resume();
    EXPECT_EQ(context.state(), "running");
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor(context, [&] { return context.currentTime() >= 0.2; }));
    // Paced by the system clock, not rendered as fast as possible.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 150ms);
    context.close();
    EXPECT_EQ(context.state(), "closed");
}

TEST(RealtimeContext, EndedFiresOnTheControlThreadThroughDispatchEvents) {
    AudioContext context(silentOptions());
    context.resume();
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(480, 0.5f, 48000));
    source->connect(context.destination());
    const auto control = std::this_thread::get_id();
    std::thread::id firedOn;
    source->setOnEnded([&] { firedOn = std::this_thread::get_id(); });
    source->start(context.currentTime() + 0.02);
    ASSERT_TRUE(waitFor(context, [&] { return firedOn != std::thread::id(); }));
    EXPECT_EQ(firedOn, control);
}

// The control thread needs to look at the context only when its descriptor
// says there are events: never while nothing sounds or changes.
TEST(RealtimeContext, TheEventDescriptorWakesOnlyWhenThereAreEvents) {
    AudioContext context(silentOptions());
    context.resume();
    auto gain = context.createGain();
    // A graph change alone waits to be sent: it asks for a dispatch.
    gain->connect(context.destination());
    ASSERT_TRUE(eventsWaitWithin(context, 1000ms));
    // Sending it hands back a message in turn: quiet once that is taken.
    ASSERT_TRUE(waitFor(context, [&] { return !eventsWaitWithin(context, 50ms); }));
    EXPECT_FALSE(eventsWaitWithin(context, 300ms)) << "woken while nothing happened";
    EXPECT_GT(context.currentTime(), 0.2);

    bool ended = false;
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(480, 0.5f, 48000));
    source->connect(gain);
    source->setOnEnded([&] { ended = true; });
    source->start(context.currentTime() + 0.05);
    context.dispatchEvents();
    // Woken for the end of the source without being polled.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (!ended && std::chrono::steady_clock::now() < limit)
        if (eventsWaitWithin(context, 1000ms)) context.dispatchEvents();
    EXPECT_TRUE(ended);
    ASSERT_TRUE(waitFor(context, [&] { return !eventsWaitWithin(context, 50ms); }));
    EXPECT_FALSE(eventsWaitWithin(context, 300ms)) << "woken after the source ended";
}

// A meter that sleeps through silence is woken when the output starts to
// sound, though the render side hands nothing back then.
TEST(RealtimeContext, TheEventDescriptorWakesWhenTheOutputStartsToSound) {
    AudioContext context(silentOptions());
    context.resume();
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(48000, 0.5f, 48000));
    source->connect(context.destination());
    const double start = context.currentTime() + 0.3;
    source->start(start);
    // What the start handed back, until 50 ms pass without events.
    ASSERT_TRUE(waitFor(context, [&] { return !eventsWaitWithin(context, 50ms); }));
    ASSERT_LT(context.currentTime(), start - 0.05) << "the machine was too slow to see the silence first";
    ASSERT_TRUE(eventsWaitWithin(context, 2000ms));
    EXPECT_GE(context.currentTime(), start);
    EXPECT_LT(context.currentTime(), start + 0.5) << "woken only by the end of the source";
    context.dispatchEvents();
    EXPECT_GT(context.destination()->peaks().peek(0), 0.4f);
}

TEST(RealtimeContext, RenderThreadNeverAllocatesWhileVoicesStartAndStop) {
    AudioContext context(silentOptions());
    context.resume();
    auto buffer = makeBuffer(2, 4800, 48000, [](auto c, auto i) { return (c ? 0.1f : -0.1f) * static_cast<float>(i % 7); });
    auto panner = context.createStereoPanner();
    panner->connect(context.destination());
    int ended = 0;
    renderThreadAllocations = 0;
    renderThreadFrees = 0;
    for (int i = 0; i < 200; ++i) {
        const double t = context.currentTime() + 0.01;
        auto source = context.createBufferSource();
        source->setBuffer(buffer);
        source->setLoop(i % 3 == 0);
        source->playbackRate().setValue(i % 2 ? 1.0f : 0.77f);
        auto gain = context.createGain();
        gain->gain().setValueAtTime(0.0f, t);
        gain->gain().linearRampToValueAtTime(0.8f, t + 0.003);
        gain->gain().linearRampToValueAtTime(0.0f, t + 0.03);
        source->connect(gain);
        gain->connect(panner);
        source->setOnEnded([&] { ++ended; });
        source->start(t, 0.01 * (i % 5));
        source->stop(t + 0.03);
        context.dispatchEvents();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(waitFor(context, [&] { return ended == 200; }));
    EXPECT_EQ(renderThreadAllocations.load(), 0);
    EXPECT_EQ(renderThreadFrees.load(), 0);
}

TEST(RealtimeContext, CaptureBlocksReachTheControlThreadInOrder) {
    AudioContext context(silentOptions());
    context.resume();
    const std::size_t frames = 48000;
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(frames, 48000));
    auto processor = context.createScriptProcessor(4096, 2, 2);
    auto mute = context.createGain();
    mute->gain().setValue(0.0f);
    source->connect(processor);
    processor->connect(mute);
    mute->connect(context.destination());
    std::vector<float> left, right;
    std::vector<double> times;
    const auto control = std::this_thread::get_id();
    processor->setOnAudioProcess([&](const AudioProcessingEvent& e) {
        EXPECT_EQ(std::this_thread::get_id(), control);
        left.insert(left.end(), e.inputBuffer->getChannelData(0), e.inputBuffer->getChannelData(0) + 4096);
        right.insert(right.end(), e.inputBuffer->getChannelData(1), e.inputBuffer->getChannelData(1) + 4096);
        times.push_back(e.playbackTime);
    });
    const double start = context.currentTime() + 0.05;
    source->start(start);
    ASSERT_TRUE(waitFor(context, [&] { return context.currentTime() > start + 1.1; }));
    context.dispatchEvents();
    // The source starts somewhere inside the blocks: find its first frame, then
    // every frame follows with nothing lost or repeated.
    const auto first = std::find(left.begin(), left.end(), 1.0f);
    ASSERT_NE(first, left.end());
    const auto at = static_cast<std::size_t>(first - left.begin());
    ASSERT_GE(left.size() - at, frames);
    for (std::size_t i = 0; i < frames; ++i) {
        ASSERT_EQ(left[at + i], static_cast<float>(i + 1)) << i;
        ASSERT_EQ(right[at + i], static_cast<float>(i + 1)) << i;
    }
    for (std::size_t b = 1; b < times.size(); ++b) EXPECT_NEAR(times[b] - times[b - 1], 4096 / 48000.0, 1e-9);
}

// Runs the clock a while, then leaves the context alone with nothing to render for `idle`.
void leaveIdle(AudioContext& context, std::chrono::milliseconds idle) {
    context.resume();
    ASSERT_TRUE(waitFor(context, [&] { return context.currentTime() > 0.1; }));
    context.dispatchEvents();
    std::this_thread::sleep_for(idle);
}

// With nothing to render the silent device sleeps, and its clock keeps time
// with the system clock all the same.
TEST(RealtimeContext, TheSilentDeviceSleepsWhileNothingSoundsAndItsClockGoesOn) {
    AudioContext context(silentOptions());
    leaveIdle(context, 100ms);
    const long wakeUpsBefore = norv::test::threadWakeUps(SilentDevice::kThreadName);
    const double timeBefore = context.currentTime();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double advanced = context.currentTime() - timeBefore;
    // A device ticking every 128 frames would have woken 375 times.
    EXPECT_LE(norv::test::threadWakeUps(SilentDevice::kThreadName) - wakeUpsBefore, 3);
    EXPECT_NEAR(advanced, wall, 0.01);
}

// A start placed on the clock read while the device sleeps sounds on the
// frame it was placed at, and the clock goes on from there.
TEST(RealtimeContext, AStartPlacedWhileTheSilentDeviceSleepsLandsOnItsFrame) {
    AudioContext context(silentOptions());
    leaveIdle(context, 700ms);
    auto processor = context.createScriptProcessor(1024, 1, 1);
    auto mute = context.createGain();
    mute->gain().setValue(0.0f);
    processor->connect(mute);
    mute->connect(context.destination());
    std::vector<float> captured;
    double firstBlockTime = -1;
    processor->setOnAudioProcess([&](const AudioProcessingEvent& e) {
        if (firstBlockTime < 0) firstBlockTime = e.playbackTime;
        captured.insert(captured.end(), e.inputBuffer->getChannelData(0), e.inputBuffer->getChannelData(0) + 1024);
    });
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(4800, 48000));
    source->connect(processor);
    const double start = context.currentTime() + 0.1;
    source->start(start);
    double last = start - 0.1;
    ASSERT_TRUE(waitFor(context, [&] {
        EXPECT_GE(context.currentTime(), last) << "the clock stepped back";
        last = context.currentTime();
        return last > start + 0.3;
    }));
    context.dispatchEvents();
    const auto first = std::find(captured.begin(), captured.end(), 1.0f);
    ASSERT_NE(first, captured.end());
    // A block's playback time is one block after its last frame.
    const auto landed = std::llround(firstBlockTime * 48000) - 2 * 1024 + (first - captured.begin());
    EXPECT_EQ(landed, timeToFrame(start, 48000));
}

TEST(RealtimeContext, AClosedContextIgnoresFurtherCalls) {
    AudioContext context(silentOptions());
    context.resume();
    auto gain = context.createGain();
    context.close();
    for (int i = 0; i < 20000; ++i) gain->gain().setValueAtTime(0.5f, 1.0 + i);
    EXPECT_EQ(context.state(), "closed");
}

TEST(RealtimeContext, LogsTheDeviceItChose) {
    std::string logged;
    setLogHandler([&](const std::string& message) { logged += message + "\n"; });
    {
        AudioContext context(silentOptions());
        EXPECT_NE(context.deviceDescription().find("silent"), std::string::npos);
    }
    setLogHandler({});
    EXPECT_NE(logged.find("silent device"), std::string::npos);
}

}  // namespace
}  // namespace norv::engine::test

namespace norv::engine::test {
namespace {

// Allocations the control thread makes to send the graph after one more voice
// (player -> gain -> destination) joined `voices` sounding ones: the change
// every key press makes.
long allocationsToSendOneMoreVoice(int voices) {
    OfflineAudioContext context(2, 128, 48000);
    std::vector<std::shared_ptr<AudioNode>> held;
    auto addVoice = [&] {
        auto source = context.createBufferSource();
        auto gain = context.createGain();
        source->connect(gain);
        gain->connect(context.destination());
        held.push_back(source);
        held.push_back(gain);
    };
    for (int i = 0; i < voices; ++i) addVoice();
    context.dispatchEvents();
    addVoice();
    const long before = threadAllocations;
    context.dispatchEvents();
    return threadAllocations - before;
}

// Each list of the processing order is sized once: growing it connection by
// connection would make every press cost more allocations the more voices sound.
TEST(GraphChange, CostsTheSameAllocationsHoweverManyVoicesSound) {
    const long few = allocationsToSendOneMoreVoice(2);
    EXPECT_GT(few, 0);  // a graph was sent
    for (const int voices : {40, 500}) EXPECT_EQ(allocationsToSendOneMoreVoice(voices), few) << voices << " voices";
}

}  // namespace
}  // namespace norv::engine::test
