// A source playing a buffer whose frames are published while it plays: it
// sounds exactly as the whole buffer would while the writer keeps ahead of
// it, and is silent (counting the frames) where it reaches frames not yet
// published, the playhead moving on as if it had played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/engine/render/render_quantum.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// Longer than the buffer even at the slowest rate: at 0.7 the 1500 frames last about 2143 output
// frames, so a one-shot voice reaches its end and the silence after it, and a looped one wraps
// more than once.
constexpr std::size_t kOut = 4096;
constexpr std::size_t kFrames = 1500;

// Frame i holds i + 1, as in countingBuffer, so no frame holds 0 and an output of 0 can only be
// silence.
float x(double i) { return static_cast<float>(i + 1); }

// With loop set and both loop points left at 0, the whole buffer loops.
struct Voice {
    const char* name;
    double rate;
    bool loop;
    double loopStart = 0, loopEnd = 0;  // seconds
    double offset = 0;                  // seconds
};

void play(AudioBufferSourceNode& source, const Voice& v) {
    source.playbackRate().setValue(static_cast<float>(v.rate));
    source.setLoop(v.loop);
    source.setLoopStart(v.loopStart);
    source.setLoopEnd(v.loopEnd);
    source.start(0, v.offset);
}

std::shared_ptr<AudioBufferSourceNode> sourceOf(OfflineAudioContext& context, std::shared_ptr<AudioBuffer> buffer) {
    auto source = context.createBufferSource();
    source->setBuffer(std::move(buffer));
    source->connect(context.destination());
    return source;
}

// The reference: the same voice on a buffer that is readable from the start.
std::vector<float> renderWhole(const Voice& v) {
    OfflineAudioContext context(1, kOut, kRate);
    auto source = sourceOf(context, countingBuffer(kFrames));
    play(*source, v);
    return channelOf(*context.startRendering());
}

// Publishes, before each quantum, only the frames that quantum reads
// (`margin` beyond them), as a writer that barely keeps ahead would.
std::vector<float> renderFilling(const Voice& v, const std::shared_ptr<AudioBuffer>& buffer, double margin) {
    OfflineAudioContext context(1, kOut, kRate);
    auto source = sourceOf(context, buffer);
    play(*source, v);
    for (std::size_t q = 0; q * kQuantumFrames < kOut; ++q) {
        // The position the voice reaches by the end of quantum q, in buffer frames. From an offset
        // of 333 at rate 1.1, quantum 0 gives 333 + 140.8 + 3 = 476.8, so 477 frames are
        // published. For loops it runs past the buffer's length, hence the clamp below.
        const double reach = v.offset * kRate + static_cast<double>((q + 1) * kQuantumFrames) * v.rate + margin;
        // The suspensions are set before rendering starts and run during it, after this loop has
        // ended, so reach must be captured by value.
        context.suspend(frameTime(static_cast<double>(q * kQuantumFrames)), [buffer, reach] {
            const auto frames = std::min<std::size_t>(buffer->length(), static_cast<std::size_t>(std::ceil(reach)));
            // Once the clamp has brought the count to the full length, there is nothing more to
            // publish and the call is skipped.
            if (frames > buffer->readableFrames()) buffer->publishReadable(frames);
        });
    }
    return channelOf(*context.startRendering());
}

std::shared_ptr<AudioBuffer> fillingCountingBuffer() {
    auto buffer = AudioBuffer::createFilling(1, kFrames, kRate);
    float* data = buffer->getChannelData(0);
    // Writing the samples does not make them readable: the source plays them only once
    // publishReadable has covered them.
    for (std::size_t i = 0; i < kFrames; ++i) data[i] = x(static_cast<double>(i));
    return buffer;
}

class KeptAhead : public ::testing::TestWithParam<Voice> {};

TEST_P(KeptAhead, SoundsAsTheWholeBufferSampleForSample) {
    const Voice& v = GetParam();
    auto buffer = fillingCountingBuffer();
    const std::vector<float> filling = renderFilling(v, buffer, 3);
    // Exact equality, without a tolerance: filling must not change the arithmetic of interpolation
    // or looping.
    EXPECT_EQ(filling, renderWhole(v)) << v.name;
    EXPECT_EQ(buffer->framesMissed(), 0u) << v.name;
}

// The fractional loop end of 700.5 makes each pass 500.5 frames long, so the wrap falls between
// frames.
INSTANTIATE_TEST_SUITE_P(
    FillingBuffer, KeptAhead,
    ::testing::Values(Voice{"rate 1", 1, false}, Voice{"rate 1.5 (reads ahead of the clock)", 1.5, false},
                      Voice{"rate 0.7", 0.7, false}, Voice{"looped whole buffer", 1, true},
                      Voice{"looped at rate 1.3", 1.3, true},
                      Voice{"looped between points", 1.2, true, frameTime(200), frameTime(700.5)},
                      Voice{"from an offset", 1.1, false, 0, 0, frameTime(333)}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "rate 0.7" becomes
        // "rate_0_7". The cast is needed because isalnum is undefined for negative char values.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
                        '_');
        return name;
    });

TEST(FillingBuffer, AWriterFallingBehindGivesSilenceThenTheFramesAtTheirOwnTime) {
    auto buffer = fillingCountingBuffer();
    // 300 lies inside the quantum of frames 256 to 383. That quantum is silent as a whole, so even
    // the published frames 256 to 299 are not heard.
    buffer->publishReadable(300);
    OfflineAudioContext context(1, kOut, kRate);
    auto source = sourceOf(context, buffer);
    source->start(0);
    context.suspend(frameTime(512), [&] { buffer->publishReadable(kFrames); });
    const std::vector<float> out = channelOf(*context.startRendering());
    // The quanta at 256 and 384 would read frames 300 and on: silent. From
    // 512 the buffer plays on from where it would be.
    for (std::size_t n = 0; n < kOut; ++n) {
        const float expected = (n < 256 || (n >= 512 && n < kFrames)) ? x(static_cast<double>(n)) : 0.0f;
        ASSERT_EQ(out[n], expected) << "frame " << n;
    }
    EXPECT_EQ(buffer->framesMissed(), 256u);
}

TEST(FillingBuffer, AShotSourceEndsOnTimeEvenWhenItsLastFramesNeverCame) {
    auto buffer = fillingCountingBuffer();
    // Fewer frames than the first quantum needs, so not even the published 100 sound, yet the
    // playhead must still reach the end and fire the ended callback.
    buffer->publishReadable(100);
    OfflineAudioContext context(1, kOut, kRate);
    auto source = sourceOf(context, buffer);
    bool ended = false;
    source->setOnEnded([&] { ended = true; });
    source->start(0);
    const std::vector<float> out = channelOf(*context.startRendering());
    EXPECT_TRUE(ended);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

TEST(FillingBuffer, PublishingKeepsItsWordAndAWholeBufferIsReadableAtOnce) {
    EXPECT_EQ(countingBuffer(10)->readableFrames(), 10u);
    auto buffer = AudioBuffer::createFilling(1, 10, kRate);
    EXPECT_EQ(buffer->readableFrames(), 0u);
    buffer->publishReadable(4);
    // The count may neither go back (3 after 4) nor pass the length (11 of 10). The refused calls
    // leave the buffer usable, as publishing all 10 afterwards shows.
    EXPECT_THROW(buffer->publishReadable(3), std::invalid_argument);
    EXPECT_THROW(buffer->publishReadable(11), std::invalid_argument);
    buffer->publishReadable(10);
    EXPECT_TRUE(buffer->filled());
}

}  // namespace
}  // namespace norv::engine::test
