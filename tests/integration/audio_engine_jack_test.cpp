// The real-time engine against real sound servers: a JACK server with the
// dummy driver (started by the test runner, or by the test itself), and no
// server at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <thread>

#include "audio/engine/audio_context.h"
#include "integration/private_jack_server_fixture.h"
#include "support/jack_capture.h"
#include "support/test_env.h"
#include "support/whole_take.h"

namespace norv::engine {
namespace {

using namespace std::chrono_literals;

constexpr double kTestServerRate = 48000;  // the rate `make test` starts the server at

using test::PrivateJackServer;
using test::ScopedEnv;
using test::uniqueName;

AudioContextOptions jackOptions(const std::string& clientName) {
    AudioContextOptions options;
    options.backend = AudioContextOptions::Backend::Jack;
    options.clientName = clientName;
    return options;
}

std::vector<std::size_t> nonZeroFrames(const std::vector<float>& samples) {
    std::vector<std::size_t> frames;
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (samples[i] != 0.0f) frames.push_back(i);
    return frames;
}

// The two channels a capture client recorded from the engine's JACK output.
struct Recording {
    std::vector<float> channels[2];
    int xruns = 0;
};

class JackOutput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::jackServerAvailable()) GTEST_SKIP() << "no JACK test server";
    }

    // Opens the engine on JACK as `name`, connects a capture client with room
    // for `seconds`, runs `schedule` on the running context, and records until
    // `seconds` have arrived.
    template <class Schedule>
    void recordFromEngine(const std::string& name, double seconds, Schedule schedule, Recording& out) {
        AudioContext context(jackOptions(name));
        ASSERT_NE(context.deviceDescription().find("JACK"), std::string::npos) << context.deviceDescription();
        ASSERT_EQ(context.sampleRate(), kTestServerRate);
        const double rate = kTestServerRate;
        test::JackCapture capture(uniqueName("norv-rec"), 2, static_cast<std::size_t>(rate * seconds));
        ASSERT_TRUE(capture.ok()) << capture.error();
        ASSERT_EQ(capture.sampleRate(), rate);
        ASSERT_EQ(capture.connectFrom(name), 2);
        context.resume();
        capture.start();
        schedule(context);
        ASSERT_TRUE(capture.waitForFrames(static_cast<std::size_t>(rate * seconds), 10s));
        capture.stop();
        for (unsigned c = 0; c < 2; ++c) out.channels[c] = capture.channel(c);
        out.xruns = capture.xrunsWhileRecording();
    }
};

TEST_F(JackOutput, TwoClicksHalfASecondApartArriveExactlyHalfTheRateApart) {
    const std::string name = uniqueName("norv-clicks");
    const double rate = kTestServerRate;
    auto scheduleClicks = [&](AudioContext& context) {
        auto click = context.createBuffer(1, 1, rate);
        click->getChannelData(0)[0] = 1.0f;
        const double t0 = context.currentTime() + 0.25;
        for (double when : {t0, t0 + 0.5}) {
            auto source = context.createBufferSource();
            source->setBuffer(click);
            source->connect(context.destination());
            source->start(when);
        }
    };
    Recording recording;
    TAKE_WHOLE_OR_SKIP([&] {
        recordFromEngine(name, 1.5, scheduleClicks, recording);
        return recording.xruns;
    });
    for (const auto& channel : recording.channels) {
        const auto clicks = nonZeroFrames(channel);
        ASSERT_EQ(clicks.size(), 2u);
        EXPECT_EQ(clicks[1] - clicks[0], static_cast<std::size_t>(0.5 * rate));
        EXPECT_EQ(channel[clicks[0]], 1.0f);
    }
}

// The clock the control side reads is where rendering stands: between two
// periods, a source started at currentTime() under a gain ramp laid out from
// that same time is heard from its first frame with the ramp's first step.
TEST_F(JackOutput, AStartAtCurrentTimeIsHeardFromItsFirstFrameUnderItsRamp) {
    const std::string name = uniqueName("norv-now");
    const double rate = kTestServerRate;
    constexpr std::size_t kLength = 4800, kRamp = 480;
    bool clockMoved = false;
    auto scheduleNow = [&](AudioContext& context) {
        auto ones = context.createBuffer(1, kLength, rate);
        std::fill_n(ones->getChannelData(0), kLength, 1.0f);
        auto source = context.createBufferSource();
        source->setBuffer(ones);
        auto gain = context.createGain();
        source->connect(gain);
        gain->connect(context.destination());
        // Just after a period was rendered, as a key press between two periods.
        const double before = context.currentTime();
        while (context.currentTime() == before) std::this_thread::sleep_for(100us);
        const double now = context.currentTime();
        gain->gain().setValueAtTime(0, now);
        gain->gain().linearRampToValueAtTime(1, now + kRamp / rate);
        source->start(now);
        clockMoved = context.currentTime() != now;
    };
    Recording recording;
    // A take in which the next period came before everything was scheduled
    // (a preempted thread) proves nothing and is taken again too.
    TAKE_WHOLE_OR_SKIP([&] {
        recordFromEngine(name, 0.5, scheduleNow, recording);
        return recording.xruns + (clockMoved ? 1 : 0);
    });
    for (const auto& channel : recording.channels) {
        const auto sounding = nonZeroFrames(channel);
        ASSERT_EQ(sounding.size(), kLength - 1);  // the ramp's first frame is 0
        const std::size_t start = sounding.front() - 1;
        for (std::size_t k = 0; k < kLength; ++k)
            ASSERT_NEAR(channel[start + k], std::min<double>(1.0, static_cast<double>(k) / kRamp), 1e-6) << k;
    }
}

TEST_F(JackOutput, ClientIsNamedFromTheOptionsAndConnectedToThePlayback) {
    const std::string name = uniqueName("norv-named");
    AudioContext context(jackOptions(name));
    test::JackCapture probe(uniqueName("norv-probe-named"), 1, 16);
    ASSERT_TRUE(probe.ok()) << probe.error();
    const auto ports = probe.outputPortsOf(name);
    ASSERT_EQ(ports.size(), 2u);
    for (std::size_t i = 0; i < ports.size(); ++i) {
        const auto connections = probe.connectionsOf(ports[i]);
        EXPECT_NE(std::find(connections.begin(), connections.end(), "system:playback_" + std::to_string(i + 1)),
                  connections.end())
            << ports[i];
    }
}

TEST_F(JackOutput, CentredMonoThroughAPannerHasThePanLawLevelOnBothSides) {
    const std::string name = uniqueName("norv-pan");
    const double rate = kTestServerRate;
    const std::size_t length = static_cast<std::size_t>(rate * 0.3);
    auto scheduleTone = [&](AudioContext& context) {
        auto tone = context.createBuffer(1, length, rate);
        for (std::size_t i = 0; i < length; ++i) tone->getChannelData(0)[i] = 0.5f;
        auto source = context.createBufferSource();
        source->setBuffer(tone);
        auto panner = context.createStereoPanner();
        source->connect(panner);
        panner->connect(context.destination());
        source->start(context.currentTime() + 0.2);
    };
    Recording recording;
    TAKE_WHOLE_OR_SKIP([&] {
        recordFromEngine(name, 1.0, scheduleTone, recording);
        return recording.xruns;
    });
    const double expected = 0.5 * std::cos(std::numbers::pi / 4);
    for (const auto& channel : recording.channels) {
        const auto sounding = nonZeroFrames(channel);
        ASSERT_EQ(sounding.size(), length);
        EXPECT_EQ(sounding.back() - sounding.front() + 1, length);
        for (std::size_t i : sounding) ASSERT_NEAR(channel[i], expected, 1e-6) << i;
    }
}

template <class Pred>
bool waitUntil(AudioContext& context, Pred done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        context.dispatchEvents();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(DeviceLoss, StoppingTheServerFallsBackToTheSilentDeviceAndTheClockGoesOn) {
    const std::string server = uniqueName("norv-loss");
    ScopedEnv serverName("JACK_DEFAULT_SERVER", server);
    ScopedEnv noAutostart("JACK_NO_START_SERVER", "1");
    ScopedEnv noReservation("JACK_NO_AUDIO_RESERVATION", "1");
    PrivateJackServer jack(server);
    AudioContext context(jackOptions(uniqueName("norv-lossclient")));
    // A second JACK server beside the test server does not always come up on a
    // loaded machine; without it there is nothing to lose.
    if (context.deviceDescription().find("JACK") == std::string::npos)
        GTEST_SKIP() << "private JACK server did not start: " << context.deviceDescription();
    context.resume();
    ASSERT_TRUE(waitUntil(context, [&] { return context.currentTime() > 0.1; }, 5s));
    jack.stop();
    ASSERT_TRUE(waitUntil(context, [&] { return context.deviceDescription().find("silent") != std::string::npos; }, 10s));
    const double before = context.currentTime();
    EXPECT_TRUE(waitUntil(context, [&] { return context.currentTime() > before + 0.2; }, 5s));
}

TEST(NoDevice, WithoutServerOrSoundCardTheSilentDeviceKeepsTheClockGoing) {
    ScopedEnv serverName("JACK_DEFAULT_SERVER", uniqueName("norv-no-such-server"));
    ScopedEnv noAutostart("JACK_NO_START_SERVER", "1");
    AudioContext context;  // Auto: JACK, PulseAudio, ALSA, then the silent device
    if (context.deviceDescription().find("silent") == std::string::npos)
        GTEST_SKIP() << "this machine has a sound device: " << context.deviceDescription();
    EXPECT_EQ(context.sampleRate(), 48000.0);
    context.resume();
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitUntil(context, [&] { return context.currentTime() >= 0.3; }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, 250ms);
}

}  // namespace
}  // namespace norv::engine
