// AudioBufferSourceNode scheduling and playback, checked sample by sample
// with a buffer whose frame i holds i + 1.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

constexpr std::size_t kOut = 1024;

// One playback scenario. The play function must call start itself, since the test only sets the
// buffer and connects the node.
struct PlayCase {
    const char* name;
    std::size_t bufferFrames;
    std::function<void(AudioBufferSourceNode&)> play;
    // Expected output at output frame n, from the buffer content x(i) = i + 1.
    std::function<double(std::size_t n)> expected;
};

// Takes a double so that positions between frames work too: x(2.5) is 3.5, just what linear
// interpolation gives. The added 1 keeps frame 0 apart from silence.
double x(double i) { return i + 1; }

class Playback : public ::testing::TestWithParam<PlayCase> {};

TEST_P(Playback, RendersExactSamples) {
    const auto& c = GetParam();
    OfflineAudioContext context(1, kOut, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(c.bufferFrames));
    source->connect(context.destination());
    c.play(*source);
    const auto out = channelOf(*context.startRendering());
    for (std::size_t n = 0; n < kOut; ++n) ASSERT_NEAR(out[n], c.expected(n), 1e-4) << c.name << " frame " << n;
}

// Playback begins on a whole output frame. Starting at 76.5 sounds first at frame 77 and reads
// x(0) there, not a value half a frame into the buffer.
const PlayCase kCases[] = {
    {"start at 0 plays to the buffer end", 300, [](auto& s) { s.start(0); },
     [](std::size_t n) { return n < 300 ? x(n) : 0.0; }},
    {"start inside a quantum", 300, [](auto& s) { s.start(frameTime(77)); },
     [](std::size_t n) { return n >= 77 && n < 377 ? x(n - 77) : 0.0; }},
    {"start between frames begins at the next frame", 300, [](auto& s) { s.start(frameTime(76.5)); },
     [](std::size_t n) { return n >= 77 && n < 377 ? x(n - 77) : 0.0; }},
    {"stop inside a quantum is exclusive", 1000,
     [](auto& s) {
         s.start(frameTime(10));
         // Frame 199 is the last one heard and holds x(189) = 190; frame 200 is already silent.
         s.stop(frameTime(200));
     },
     [](std::size_t n) { return n >= 10 && n < 200 ? x(n - 10) : 0.0; }},
    {"a later stop call replaces an earlier stop time", 1000,
     [](auto& s) {
         s.start(0);
         s.stop(frameTime(100));
         // The first stop time must be forgotten, or the sound would end at frame 100.
         s.stop(frameTime(700));
     },
     [](std::size_t n) { return n < 700 ? x(n) : 0.0; }},
    {"a later stop call may also bring the stop forward", 1000,
     [](auto& s) {
         s.start(0);
         s.stop(frameTime(700));
         s.stop(frameTime(333));
     },
     [](std::size_t n) { return n < 333 ? x(n) : 0.0; }},
    {"stop before start never plays", 1000,
     [](auto& s) {
         s.start(frameTime(400));
         // The stop time is already past when the start arrives, so not even one frame may sound.
         s.stop(frameTime(300));
     },
     [](std::size_t) { return 0.0; }},
    {"offset and duration", 1000, [](auto& s) { s.start(frameTime(5), frameTime(50), frameTime(20)); },
     [](std::size_t n) { return n >= 5 && n < 25 ? x(n - 5 + 50) : 0.0; }},
    {"loop over the whole buffer", 100,
     [](auto& s) {
         // With no loop points set, the whole buffer repeats: output frame 100 reads x(0) again.
         s.setLoop(true);
         s.start(0);
     },
     [](std::size_t n) { return x(n % 100); }},
    {"loop points: plays into the loop from the offset, then repeats it", 100,
     [](auto& s) {
         s.setLoop(true);
         s.setLoopStart(frameTime(20));
         s.setLoopEnd(frameTime(30));
         // The offset lies before the loop. Frames 5 to 29 take the first 25 output frames, then
         // frames 20 to 29 repeat every 10.
         s.start(0, frameTime(5));
     },
     [](std::size_t n) { return n < 25 ? x(n + 5) : x(20 + (n - 25) % 10); }},
    {"loop end past the buffer is clamped to its end", 100,
     [](auto& s) {
         s.setLoop(true);
         s.setLoopStart(frameTime(90));
         // Clamping to 100 leaves a loop of frames 90 to 99. Reading on to 500 would run beyond
         // the buffer.
         s.setLoopEnd(frameTime(500));
         s.start(0);
     },
     [](std::size_t n) { return n < 100 ? x(n) : x(90 + (n - 100) % 10); }},
    {"looped duration counts buffer time", 100,
     [](auto& s) {
         s.setLoop(true);
         // The duration goes on counting across loop passes: two full passes of 100 frames, then
         // 50 more.
         s.start(0, 0, frameTime(250));
     },
     [](std::size_t n) { return n < 250 ? x(n % 100) : 0.0; }},
    {"rate 2 reads every other frame", 600,
     [](auto& s) {
         // Each output frame advances two buffer frames, so 600 frames last 300 and the final one
         // reads x(598).
         s.playbackRate().setValue(2.0f);
         s.start(0);
     },
     [](std::size_t n) { return n < 300 ? x(2 * n) : 0.0; }},
    {"rate 0.5 interpolates between frames", 300,
     [](auto& s) {
         // Playback lasts 300 / 0.5 = 600 output frames. Odd ones fall between two buffer frames,
         // so output frame 1 is 1.5.
         s.playbackRate().setValue(0.5f);
         s.start(0);
     },
     [](std::size_t n) {
         // The last frame continues the slope (x increases by 1 per frame).
         return n < 600 ? 1.0 + 0.5 * static_cast<double>(n) : 0.0;
     }},
    {"rate 0.5 with duration counts buffer time", 300,
     [](auto& s) {
         s.playbackRate().setValue(0.5f);
         // Ten buffer frames at half speed take 20 output frames. Counting the duration in output
         // time would stop after 10.
         s.start(0, 0, frameTime(10));
     },
     [](std::size_t n) { return n < 20 ? 1.0 + 0.5 * static_cast<double>(n) : 0.0; }},
};

INSTANTIATE_TEST_SUITE_P(Cases, Playback, ::testing::ValuesIn(kCases));

TEST(BufferSourceResampling, BufferAtAnotherRateIsReadAtItsOwnSpeed) {
    // A 4 kHz buffer in an 8 kHz context advances half a frame per output frame.
    OfflineAudioContext context(1, 256, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(100, kRate / 2));
    source->connect(context.destination());
    source->start(0);
    const auto out = channelOf(*context.startRendering());
    // The check ends at 198 because there the position reaches buffer frame 99, the last one,
    // which has no following frame to interpolate towards.
    for (std::size_t n = 0; n < 198; ++n) ASSERT_NEAR(out[n], 1.0 + 0.5 * static_cast<double>(n), 1e-5) << n;
}

TEST(BufferSourceEnded, FiresOnceAfterTheLastFrameWithTheClockPastIt) {
    OfflineAudioContext context(1, 2048, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(300));
    source->connect(context.destination());
    int fired = 0;
    double firedAt = -1;
    source->setOnEnded([&] {
        ++fired;
        firedAt = context.currentTime();
    });
    source->start(frameTime(100));
    context.startRendering();
    EXPECT_EQ(fired, 1);
    EXPECT_DOUBLE_EQ(firedAt, frameTime(512));  // the quantum holding frame 399 ends at 512
}

TEST(BufferSourceEnded, ACallbackHoldingItsOwnNodeDoesNotKeepItAlive) {
    OfflineAudioContext context(1, 1024, kRate);
    std::weak_ptr<AudioBufferSourceNode> watch;
    {
        auto source = context.createBufferSource();
        source->setBuffer(countingBuffer(100));
        source->connect(context.destination());
        // The callback holds a handle to the node that owns it, a reference cycle that would keep
        // both alive for good unless the node lets go of the callback.
        source->setOnEnded([source] {});
        source->start(0);
        watch = source;
    }
    // The local handle is gone by now, but the node still has to play. Rendering runs well past
    // its 100 frames, so it ends, and after that nothing may keep it alive.
    context.startRendering();
    EXPECT_TRUE(watch.expired());
}

TEST(BufferSourceEnded, AStopReachedBeforeTheStartStillEnds) {
    OfflineAudioContext context(1, 1024, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(300));
    source->connect(context.destination());
    bool fired = false;
    source->setOnEnded([&] { fired = true; });
    // Both times fall within the 1024 rendered frames. Nothing is heard, yet the ended callback
    // must still arrive, as code that cleans up there depends on it.
    source->start(frameTime(600));
    source->stop(frameTime(200));
    context.startRendering();
    EXPECT_TRUE(fired);
}

TEST(BufferSourceScheduling, AStartInThePastBeginsAtTheNextQuantumFromTheOffset) {
    OfflineAudioContext context(1, 1024, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(1000));
    source->connect(context.destination());
    // At frame 256 the start time is already past, so playback begins immediately. The 246 missed
    // frames are not skipped: output frame 256 reads x(3) = 4.
    context.suspend(frameTime(256), [&] { source->start(frameTime(10), frameTime(3)); });
    const auto out = channelOf(*context.startRendering());
    for (std::size_t n = 0; n < 256; ++n) ASSERT_EQ(out[n], 0.0f);
    for (std::size_t n = 256; n < 1024; ++n) ASSERT_EQ(out[n], x(n - 256 + 3)) << n;
}

TEST(BufferSourceScheduling, ErrorsFollowTheStandard) {
    OfflineAudioContext context(1, 128, kRate);
    auto source = context.createBufferSource();
    EXPECT_THROW(source->stop(0), InvalidStateError);
    // A refused start leaves the node unstarted, which is why the valid start further down still
    // succeeds.
    EXPECT_THROW(source->start(-1), RangeError);
    EXPECT_THROW(source->start(0, -1), RangeError);
    EXPECT_THROW(source->start(0, 0, -1.0), RangeError);
    // Starting without a buffer is allowed and still uses up the node's one start.
    source->start(0);
    EXPECT_THROW(source->start(0), InvalidStateError);
    EXPECT_THROW(source->stop(-1), RangeError);
    // Filling in the first buffer after the start is accepted, but replacing it with another is
    // not.
    source->setBuffer(countingBuffer(10));
    EXPECT_THROW(source->setBuffer(countingBuffer(10)), InvalidStateError);
}

TEST(BufferSourceChannels, StereoBufferKeepsItsChannels) {
    OfflineAudioContext context(2, 256, kRate);
    auto source = context.createBufferSource();
    // The right channel is the left one negated, so swapped or mixed channels show up at once.
    source->setBuffer(makeBuffer(2, 200, kRate, [](std::size_t c, std::size_t i) { return (c ? -1.0f : 1.0f) * (i + 1); }));
    source->connect(context.destination());
    source->start(0);
    const auto result = context.startRendering();
    const auto left = channelOf(*result, 0), right = channelOf(*result, 1);
    for (std::size_t n = 0; n < 200; ++n) {
        ASSERT_EQ(left[n], x(n));
        ASSERT_EQ(right[n], -x(n));
    }
}

}  // namespace
}  // namespace norv::engine::test
