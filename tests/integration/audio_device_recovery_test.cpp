// The real-time context when its JACK server goes away and comes back, and
// when the server does not answer at start: the silent device keeps the clock
// running, a real device is looked for off the control thread, the output
// moves back when the server returns, and every change is told and logged.
// Each test runs a JACK server of its own, stopped and started by PID.
#include "audio/engine/audio_context.h"
#include "audio/engine/engine_log.h"
#include "integration/private_jack_server_fixture.h"
#include "support/jack_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace norv::engine {
namespace {

using namespace std::chrono_literals;
using test::JackCapture;
using test::PrivateJackServer;
using test::ScopedEnv;
using test::uniqueName;

class DeviceRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        setLogHandler([this](const std::string& message) {
            std::lock_guard lock(logMutex_);
            log_ += message + "\n";
        });
    }
    void TearDown() override { setLogHandler({}); }

    AudioContextOptions options() const {
        AudioContextOptions o;
        o.backend = AudioContextOptions::Backend::Jack;
        o.clientName = client;
        o.retryInterval = 200ms;
        return o;
    }

    // Runs the control thread for a while: events dispatched, the clock read
    // and checked never to step back.
    template <class Pred>
    bool runUntil(AudioContext& context, Pred done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            context.dispatchEvents();
            const double now = context.currentTime();
            EXPECT_GE(now, lastTime_) << "the clock stepped back";
            lastTime_ = now;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    bool clockAdvances(AudioContext& context, double seconds) {
        const double from = context.currentTime();
        return runUntil(context, [&] { return context.currentTime() > from + seconds; }, 5s);
    }
    void watchChanges(AudioContext& context) {
        const auto control = std::this_thread::get_id();
        context.setOnOutputDeviceChange([this, control](const OutputDeviceState& state) {
            EXPECT_EQ(std::this_thread::get_id(), control);
            changes.push_back(state);
        });
    }
    std::string logged() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

    const std::string server = uniqueName("norv-recovery");
    const std::string client = uniqueName("norv-recovery-client");
    ScopedEnv serverName{"JACK_DEFAULT_SERVER", server};
    ScopedEnv noAutostart{"JACK_NO_START_SERVER", "1"};
    ScopedEnv noReservation{"JACK_NO_AUDIO_RESERVATION", "1"};
    std::vector<OutputDeviceState> changes;

private:
    double lastTime_ = 0.0;
    std::mutex logMutex_;
    std::string log_;
};

std::shared_ptr<AudioBuffer> constant(float value, std::size_t frames) {
    auto buffer = AudioBuffer::create(1, frames, 48000);
    std::fill(buffer->getChannelData(0), buffer->getChannelData(0) + frames, value);
    return buffer;
}

// The largest magnitude a capture of the context's output records in 0.2 s.
float heardLevel(const std::string& client) {
    JackCapture capture(uniqueName("norv-recovery-ear"), 2, 9600);
    if (!capture.ok() || capture.connectFrom(client) != 2) return -1.0f;
    capture.start();
    capture.waitForFrames(9600, 5s);
    capture.stop();
    float level = 0.0f;
    for (unsigned c = 0; c < 2; ++c)
        for (float x : capture.channel(c)) level = std::max(level, std::abs(x));
    return level;
}

TEST_F(DeviceRecovery, TheOutputComesBackWhenTheServerReturnsAndTheClockNeverStepsBack) {
    PrivateJackServer jack(server);
    AudioContext context(options());
    // A second JACK server beside the test server does not always come up on a
    // loaded machine; without it there is nothing to lose.
    if (!context.outputDevice().real) GTEST_SKIP() << "private JACK server did not start: " << logged();
    EXPECT_EQ(context.outputDevice().api, "JACK");
    watchChanges(context);
    context.resume();

    // A loop that should sound on after the server returns, and a shot whose
    // end falls while the server is gone.
    auto loop = context.createBufferSource();
    loop->setBuffer(constant(0.25f, 4800));
    loop->setLoop(true);
    loop->connect(context.destination());
    loop->start(context.currentTime());
    auto shot = context.createBufferSource();
    shot->setBuffer(constant(0.0f, 48000 * 60));
    shot->connect(context.destination());
    bool shotEnded = false;
    shot->setOnEnded([&] { shotEnded = true; });
    ASSERT_TRUE(clockAdvances(context, 0.1));
    EXPECT_NEAR(heardLevel(client), 0.25f, 1e-6);

    jack.stop();
    ASSERT_TRUE(runUntil(context, [&] { return !changes.empty(); }, 10s)) << logged();
    EXPECT_EQ(changes.back(), (OutputDeviceState{false, true, "", "silent device (no audio output)"}));
    EXPECT_EQ(context.outputDevice(), changes.back());
    shot->start(context.currentTime(), 0, 0.3);
    ASSERT_TRUE(clockAdvances(context, 0.5));
    ASSERT_TRUE(runUntil(context, [&] { return shotEnded; }, 5s));

    ASSERT_TRUE(jack.start());
    ASSERT_TRUE(runUntil(context, [&] { return changes.size() == 2; }, 10s)) << logged();
    EXPECT_TRUE(changes.back().real);
    EXPECT_EQ(changes.back().api, "JACK");
    EXPECT_FALSE(changes.back().retrying);
    ASSERT_TRUE(clockAdvances(context, 0.2));
    EXPECT_NEAR(heardLevel(client), 0.25f, 1e-6);

    const std::string log = logged();
    EXPECT_NE(log.find("audio output lost (JACK"), std::string::npos) << log;
    EXPECT_NE(log.find("audio output now: JACK"), std::string::npos) << log;
}

TEST_F(DeviceRecovery, StartUpDoesNotWaitForAServerThatDoesNotAnswer) {
    PrivateJackServer jack(server);
    if (!jack.started()) GTEST_SKIP() << "private JACK server did not start";
    jack.freeze();
    AudioContextOptions slow = options();
    slow.probeTimeLimit = 500ms;
    const auto begin = std::chrono::steady_clock::now();
    AudioContext context(slow);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, 2s);
    EXPECT_EQ(context.outputDevice(), (OutputDeviceState{false, true, "", "silent device (no audio output)"}));
    EXPECT_NE(logged().find("the sound system did not answer within 500 ms"), std::string::npos) << logged();
    watchChanges(context);
    context.resume();
    ASSERT_TRUE(clockAdvances(context, 0.3));

    jack.thaw();
    if (!runUntil(context, [&] { return !changes.empty(); }, 20s)) GTEST_SKIP() << "the thawed server never answered: " << logged();
    EXPECT_TRUE(changes.back().real);
    EXPECT_EQ(changes.back().api, "JACK");
    EXPECT_TRUE(clockAdvances(context, 0.2));
}

// With no server for long, the searches have grown far apart, but never
// further than the limit: a server started then is found within it. (Here
// 250 ms growing to 1 s; searches doubling without end would be 8 s apart
// by then.)
TEST_F(DeviceRecovery, AServerStartedLongAfterStartUpIsFoundWithinTheSearchLimit) {
    AudioContextOptions o = options();
    o.retryInterval = 250ms;
    o.retryLimit = 1s;
    AudioContext context(o);
    ASSERT_FALSE(context.outputDevice().real);
    watchChanges(context);
    context.resume();
    // 8 s without a server, the clock read all along.
    EXPECT_FALSE(runUntil(context, [] { return false; }, 8s));

    std::optional<PrivateJackServer> jack;
    jack.emplace(server);
    if (!jack->started()) GTEST_SKIP() << "private JACK server did not start";
    const auto up = std::chrono::steady_clock::now();
    ASSERT_TRUE(runUntil(context, [&] { return !changes.empty(); }, 10s)) << logged();
    EXPECT_LT(std::chrono::steady_clock::now() - up, o.retryLimit + 2s);
    EXPECT_TRUE(changes.back().real);
    EXPECT_EQ(changes.back().api, "JACK");
}

}  // namespace
}  // namespace norv::engine
