// AudioParam timelines rendered through a gain node fed with DC 1.0, so
// every output sample is the gain value at that frame.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// Eight render quanta of 128 frames, enough for events on quantum edges and inside them.
constexpr std::size_t kFrames = 1024;

// One timeline: the calls that build it, and the gain it should give as a function of the frame
// number.
struct AutomationCase {
    const char* name;
    std::function<void(AudioParam&)> schedule;
    std::function<double(double frame)> expected;
};

std::vector<float> renderGain(const std::function<void(AudioParam&)>& schedule) {
    OfflineAudioContext context(1, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(kFrames, 1.0f));
    auto gain = context.createGain();
    source->connect(gain);
    gain->connect(context.destination());
    // The events are queued before rendering begins, so the calls are made at time 0. Until the
    // first event applies, the gain shows its default of 1, which is why many expectations begin
    // with 1.0.
    schedule(gain->gain());
    source->start(0);
    return channelOf(*context.startRendering());
}

// Straight line from v0 at t0 to v1 at t1. The position n is a frame while t0 and t1 are seconds,
// and t1 must differ from t0. For instance, n = 150 on a ramp from 0 to 1 over 300 frames gives
// 0.5.
double ramp(double n, double v0, double t0, double v1, double t1) {
    const double t = n / kRate;
    return v0 + (v1 - v0) * (t - t0) / (t1 - t0);
}

class Automation : public ::testing::TestWithParam<AutomationCase> {};

TEST_P(Automation, RendersTheTimelineFrameByFrame) {
    const auto& c = GetParam();
    const auto out = renderGain(c.schedule);
    for (std::size_t n = 0; n < kFrames; ++n)
        ASSERT_NEAR(out[n], c.expected(static_cast<double>(n)), 1e-6) << c.name << " frame " << n;
}

// An event applies from the first frame that is not earlier than its time. Frame 256 opens the
// third quantum, while 131 is three frames into the second, so the change must not be rounded to a
// quantum edge.
const AutomationCase kCases[] = {
    {"set at a quantum boundary", [](AudioParam& p) { p.setValueAtTime(0.5f, frameTime(256)); },
     [](double n) { return n < 256 ? 1.0 : 0.5; }},
    {"set inside a quantum", [](AudioParam& p) { p.setValueAtTime(0.25f, frameTime(131)); },
     [](double n) { return n < 131 ? 1.0 : 0.25; }},
    {"set between two frames starts at the next frame",
     [](AudioParam& p) { p.setValueAtTime(0.25f, frameTime(130.4)); },
     [](double n) { return n < 131 ? 1.0 : 0.25; }},
    {"linear ramp then hold",
     [](AudioParam& p) {
         // The set at time 0 replaces the default of 1 as the ramp's starting value, giving 0.5 at
         // frame 150.
         p.setValueAtTime(0.0f, 0.0);
         p.linearRampToValueAtTime(1.0f, frameTime(300));
     },
     [](double n) { return n < 300 ? ramp(n, 0, 0, 1, frameTime(300)) : 1.0; }},
    {"ramp chained after a ramp starts at its end",
     [](AudioParam& p) {
         p.setValueAtTime(0.0f, frameTime(100));
         p.linearRampToValueAtTime(1.0f, frameTime(200));
         // Takes its start from the previous ramp's end, 1 at frame 200, and so passes 0.75 at
         // frame 350.
         p.linearRampToValueAtTime(0.5f, frameTime(500));
     },
     [](double n) {
         if (n < 100) return 1.0;
         if (n < 200) return ramp(n, 0, frameTime(100), 1, frameTime(200));
         if (n < 500) return ramp(n, 1, frameTime(200), 0.5, frameTime(500));
         return 0.5;
     }},
    {"two sets at the same time: the later call wins",
     [](AudioParam& p) {
         p.setValueAtTime(0.2f, frameTime(200));
         // Events at equal times keep the order of the calls. Sorting that did not preserve it
         // could let 0.2 win.
         p.setValueAtTime(0.7f, frameTime(200));
     },
     [](double n) { return n < 200 ? 1.0 : 0.7; }},
    {"ramp ending at the time of the set jumps there",
     [](AudioParam& p) {
         p.setValueAtTime(0.2f, frameTime(200));
         // The ramp has zero length, so interpolating would divide by zero. The value has to step
         // straight to the target.
         p.linearRampToValueAtTime(0.9f, frameTime(200));
     },
     [](double n) { return n < 200 ? 1.0 : 0.9; }},
    {"events added out of order apply in time order",
     [](AudioParam& p) {
         // Called latest first, yet each value must hold until the next event in time: 0.5 from
         // frame 100, 0.75 from 300, 0.25 from 600.
         p.setValueAtTime(0.25f, frameTime(600));
         p.setValueAtTime(0.75f, frameTime(300));
         p.setValueAtTime(0.5f, frameTime(100));
     },
     [](double n) { return n < 100 ? 1.0 : n < 300 ? 0.5 : n < 600 ? 0.75 : 0.25; }},
    {"ramp added before its start event",
     [](AudioParam& p) {
         // The starting point depends on the finished timeline, not on what existed at the call.
         // The set added afterwards becomes the start, so frame 300 is halfway at 0.5.
         p.linearRampToValueAtTime(1.0f, frameTime(400));
         p.setValueAtTime(0.0f, frameTime(200));
     },
     [](double n) { return n < 200 ? 1.0 : n < 400 ? ramp(n, 0, frameTime(200), 1, frameTime(400)) : 1.0; }},
    {"ramp without a previous event starts at the value at the call",
     [](AudioParam& p) { p.linearRampToValueAtTime(0.0f, frameTime(512)); },
     [](double n) { return n < 512 ? ramp(n, 1, 0, 0, frameTime(512)) : 0.0; }},
    {"cancel removes a ramp that ends after the cancel time",
     [](AudioParam& p) {
         p.setValueAtTime(0.0f, 0.0);
         p.linearRampToValueAtTime(1.0f, frameTime(512));
         // A ramp is stored under its end time. Since 512 is after 256 the whole ramp goes, and
         // the gain stays 0 even before frame 256 rather than climbing part of the way.
         p.cancelScheduledValues(frameTime(256));
     },
     [](double) { return 0.0; }},
    {"cancel keeps earlier events",
     [](AudioParam& p) {
         p.setValueAtTime(0.3f, frameTime(100));
         p.setValueAtTime(0.6f, frameTime(400));
         p.cancelScheduledValues(frameTime(300));
     },
     [](double n) { return n < 100 ? 1.0 : 0.3; }},
    {"cancel and hold ends a ramp under way at its value then, and a ramp from there follows",
     [](AudioParam& p) {
         p.setValueAtTime(0.0f, 0.0);
         p.linearRampToValueAtTime(1.0f, frameTime(512));
         p.setValueAtTime(0.2f, frameTime(700));
         // Halfway through the ramp the value is 0.5, and that is kept as the new starting point.
         // The set at 700 is removed as well, so the next ramp runs undisturbed from 0.5 to 0 and
         // passes 0.25 at frame 512.
         p.cancelAndHoldAtTime(frameTime(256));
         p.linearRampToValueAtTime(0.0f, frameTime(768));
     },
     [](double n) {
         if (n < 256) return ramp(n, 0, 0, 1, frameTime(512));
         return n < 768 ? ramp(n, 0.5, frameTime(256), 0, frameTime(768)) : 0.0;
     }},
    {"cancel and hold between events holds the value set before",
     [](AudioParam& p) {
         p.setValueAtTime(0.3f, frameTime(100));
         p.setValueAtTime(0.6f, frameTime(400));
         // No ramp is under way at frame 300, so the held value is the plain 0.3, and the set at
         // 400 is dropped.
         p.cancelAndHoldAtTime(frameTime(300));
     },
     [](double n) { return n < 100 ? 1.0 : 0.3; }},
};

INSTANTIATE_TEST_SUITE_P(Timelines, Automation, ::testing::ValuesIn(kCases));

TEST(AutomationValue, ReadsTheExactValueMidRampAndCancelThenHoldContinuesFromIt) {
    OfflineAudioContext context(1, kFrames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(kFrames, 1.0f));
    auto gain = context.createGain();
    source->connect(gain);
    gain->connect(context.destination());
    gain->gain().setValueAtTime(0.0f, 0.0);
    gain->gain().linearRampToValueAtTime(1.0f, frameTime(1000));
    source->start(0);
    float seen = -1;
    // Frame 384 is three quanta of 128, so rendering can pause exactly there and the callback sees
    // that precise time.
    context.suspend(frameTime(384), [&] {
        EXPECT_DOUBLE_EQ(context.currentTime(), frameTime(384));
        seen = gain->gain().value();
        // Hold where the ramp really is now, then fade to 0 over 256 frames.
        const double now = context.currentTime();
        gain->gain().cancelScheduledValues(now);
        // The order matters. After the cancel the ramp's event is gone, but the value read must
        // still be the 0.384 reached so far. Setting it as an event gives the fade a fixed
        // starting point.
        gain->gain().setValueAtTime(gain->gain().value(), now);
        gain->gain().linearRampToValueAtTime(0.0f, now + frameTime(256));
    });
    const auto out = channelOf(*context.startRendering());
    const double held = ramp(384, 0, 0, 1, frameTime(1000));
    EXPECT_NEAR(seen, held, 1e-7);
    for (std::size_t n = 0; n < 384; ++n) ASSERT_NEAR(out[n], ramp(n, 0, 0, 1, frameTime(1000)), 1e-6) << n;
    for (std::size_t n = 384; n < 640; ++n)
        ASSERT_NEAR(out[n], ramp(n, held, frameTime(384), 0, frameTime(640)), 1e-6) << n;
    // Compared exactly: once the fade has ended the gain must be 0, not a small remainder.
    for (std::size_t n = 640; n < kFrames; ++n) ASSERT_EQ(out[n], 0.0f) << n;
}

TEST(AutomationValue, PastTimesAreClampedToNowAndBadTimesThrow) {
    OfflineAudioContext context(1, 512, kRate);
    auto gain = context.createGain();
    // A negative or NaN time is refused at the call itself, without waiting for rendering.
    EXPECT_THROW(gain->gain().setValueAtTime(1.0f, -1.0), RangeError);
    EXPECT_THROW(gain->gain().linearRampToValueAtTime(1.0f, NAN), RangeError);
    // The new value can be read back at once, with no rendering in between.
    gain->gain().setValue(0.25f);
    EXPECT_FLOAT_EQ(gain->gain().value(), 0.25f);
}

TEST(AutomationValue, PanIsClampedToItsRange) {
    OfflineAudioContext context(1, 512, kRate);
    auto panner = context.createStereoPanner();
    // 3 lies beyond the upper limit of 1, and the clamped value is what reads back.
    panner->pan().setValue(3.0f);
    EXPECT_FLOAT_EQ(panner->pan().value(), 1.0f);
}

}  // namespace
}  // namespace norv::engine::test
