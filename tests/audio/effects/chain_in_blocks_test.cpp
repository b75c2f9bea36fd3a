// The effect chain taken a block at a time gives exactly the samples of the
// chain over the whole list, whatever the blocks; and a slice's buffer filled
// while it plays ends up exactly the whole buffer a render gets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/effects/chain_in_blocks.h"
#include "audio/effects/effect_chain.h"
#include "audio/effects/voice_buffer_filler.h"
#include "audio/engine/engine_log.h"
#include "effects_fixture.h"

namespace norv::test {
namespace {

// At this rate the reverb's echo delays are whole frame counts: 0.08 s is 640 frames and 0.025 s
// is 200.
constexpr double kChainRate = 8000;

// Loud enough that the reverb's wet signal peaks above 1 and gets scaled;
// bursts so that the peak lies late in the list.
std::vector<double> loudBursts(std::size_t length) {
    std::vector<double> x(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Integer division cuts the list into stretches of 6000 frames, and every third one is
        // loud. In 20000 frames that is 12000 to 17999; a list of 12000 frames or fewer stays
        // quiet throughout.
        const double envelope = (i / 6000) % 3 == 2 ? 1.0 : 0.2;
        x[i] = envelope * (0.6 + 0.4 * std::sin(0.05 * static_cast<double>(i))) +
               0.01 * std::sin(1.7 * static_cast<double>(i));
    }
    return x;
}

// The reader keeps a reference to x, so the vector must outlive the reader and any chain built on
// it. It copies as many samples as out holds, starting at frame at, and checks no bounds.
ChainInBlocks::Reader readerOf(const std::vector<double>& x) {
    return [&x](std::size_t at, std::span<double> out) { std::memcpy(out.data(), x.data() + at, out.size_bytes()); };
}

// Takes x by value because runEffectChain works in place. The doubles are narrowed to float only
// at the end, to match the floats the block version delivers.
std::vector<float> wholeChain(std::vector<double> x, const Effects& effects) {
    runEffectChain(x, effects, kChainRate);
    return {x.begin(), x.end()};
}

std::vector<float> chainInBlocks(const std::vector<double>& x, const Effects& effects, std::size_t first,
                                 std::size_t block) {
    ChainInBlocks chain(x.size(), readerOf(x), effects, kChainRate);
    // Measuring comes before the first block: the reverb scales by the wet peak of the whole list,
    // and a block produced early cannot know of a peak that comes later.
    chain.measure();
    std::vector<float> out(x.size());
    std::size_t at = 0;
    // The first block has its own size and the rest share another, with the last one cut to what
    // remains. For 20000 frames with 8192 then 32768, the blocks are 8192 and 11808 frames.
    for (std::size_t n = first; at < x.size(); n = block) {
        const std::size_t count = std::min(n, x.size() - at);
        chain.produce(std::span<float>(out.data() + at, count));
        at += count;
    }
    EXPECT_EQ(chain.produced(), x.size());
    return out;
}

struct Rack {
    const char* name;
    Effects effects;
};

// Sets a single pedal through a pointer to member and leaves the others at their start values, so
// a mismatch in such a rack points to one stage.
Effects only(auto Effects::*pedal, auto settings) {
    Effects fx;
    fx.*pedal = settings;
    return fx;
}

std::vector<Rack> racks() {
    Effects bypassed = allEffectsOn();
    bypassed.bypass = true;
    Effects shortReverb = allEffectsOn();
    shortReverb.reverb.mode = ReverbMode::Short;
    Effects quietReverb;  // a wet peak below 1: no scaling
    quietReverb.reverb = {ReverbMode::Short, 50, true};
    Effects gentleCompressor;
    gentleCompressor.compressor = {1, 100, true};  // ratio 1: the input as it is
    return {
        {"all on, long reverb", allEffectsOn()},
        {"all on, short reverb", shortReverb},
        {"bypassed", bypassed},
        {"nothing on", Effects{}},
        {"compressor only", only(&Effects::compressor, CompressorSettings{8, 70, true})},
        {"compressor at ratio 1", gentleCompressor},
        {"overdrive only", only(&Effects::overdrive, OverdriveSettings{80, 100, true})},
        {"decimator only, fractional bits", only(&Effects::decimator, DecimatorSettings{5.5, 60, true})},
        {"long reverb only", only(&Effects::reverb, ReverbSettings{ReverbMode::Long, 50, true})},
        {"quiet short reverb", quietReverb},
    };
}

TEST(ChainInBlocks, GivesTheWholeListsSamplesExactlyWhateverTheBlocks) {
    struct Blocks {
        std::size_t length, first, block;
    };
    // Blocks shorter than, equal to and longer than the reverb's echo delay
    // (640 frames long, 200 short), a list shorter than the echoes reach.
    const Blocks blockings[] = {{20000, 8192, 32768}, {20000, 1, 7}, {20000, 640, 641},
                                {20000, 20000, 1},   {300, 5, 100}, {1, 1, 1}};
    for (const Rack& rack : racks()) {
        for (const Blocks& b : blockings) {
            const std::vector<double> x = loudBursts(b.length);
            // The comparison is exact, with no tolerance, and each rack runs through all the
            // blockings. ASSERT stops at the first mismatch, and the message names the rack and
            // the blocks.
            ASSERT_EQ(chainInBlocks(x, rack.effects, b.first, b.block), wholeChain(x, rack.effects))
                << rack.name << ", " << b.length << " frames in blocks of " << b.first << " then " << b.block;
        }
    }
}

TEST(ChainInBlocks, TheFixtureReallyScalesTheReverbsWetSignal) {
    // Otherwise the test above would not see a peak measured wrong.
    const std::vector<double> x = loudBursts(20000);
    for (const ReverbMode mode : {ReverbMode::Long, ReverbMode::Short}) {
        std::vector<double> wet(x.size());
        // The wet signal is taken here before any scaling; otherwise its peak could not exceed 1.
        ReverbEchoes(mode, kChainRate).wetSignal(x, 0, wet);
        EXPECT_GT(largestMagnitude(wet), 1.1);
        // The first 4000 frames lie wholly in a quiet stretch, so a peak taken from the opening
        // blocks alone would be too small.
        EXPECT_LT(largestMagnitude(std::span(wet).first(4000)), largestMagnitude(wet)) << "the peak lies late";
    }
}

class SliceWhilePlaying : public EffectsStateTest {};

TEST_F(SliceWhilePlaying, AFilledVoiceBufferHoldsTheWholeBuffersSamples) {
    constexpr double kLongRate = 48000;
    const std::size_t frames = static_cast<std::size_t>(20 * kLongRate);
    auto sample = engine::AudioBuffer::create(1, frames, kLongRate);
    const std::vector<double> x = loudBursts(frames);
    std::copy(x.begin(), x.end(), sample->getChannelData(0));
    state.audioBuffer = sample;
    state.effects = allEffectsOn();
    // Captures nothing: it reads the global record at each call, so the same lambda serves the new
    // slice of each round.
    auto delivered = [](Delivery delivery) {
        return applyEffectsToSlice(state.audioBuffer, 0, *state.slices[0], state.effects, delivery);
    };
    for (const bool reverse : {false, true}) {
        // Empties the cache, so that the forward and the reversed round each start with nothing
        // built.
        invalidateSliceEffectsCache();
        auto slice = std::make_shared<Slice>();
        slice->start = 1.25;
        slice->end = 19.5;
        slice->reverse = reverse;
        state.slices = {slice};

        // The buffer for playing is requested before the whole one, so it cannot simply be a
        // finished buffer from the other request. The slice runs for 18.25 s, or 876000 frames at
        // 48000 Hz.
        auto playing = delivered(Delivery::WhilePlaying);
        ASSERT_TRUE(playing);
        EXPECT_GE(playing->readableFrames(), kFramesBeforeStart) << "a start computes its first frames itself";
        auto whole = delivered(Delivery::Whole);
        ASSERT_TRUE(whole->filled());
        // The rest of the buffer is filled in the background, so its samples may be compared only
        // after this wait.
        waitForVoiceBuffersFilled();
        ASSERT_TRUE(playing->filled());
        ASSERT_EQ(playing->length(), whole->length());
        // Compares the bytes, which is stricter than comparing floats: 0.0 and -0.0 would differ.
        // The lengths are asserted equal first, so that memcmp stays inside both buffers.
        EXPECT_EQ(0, std::memcmp(playing->getChannelData(0), whole->getChannelData(0), whole->length() * sizeof(float)))
            << (reverse ? "reversed" : "forwards");
        // Compares pointers, not samples: asking again must return the same buffer, even after the
        // request for the whole one.
        EXPECT_EQ(delivered(Delivery::WhilePlaying), playing) << "kept in the cache";
    }
}

TEST_F(SliceWhilePlaying, ASliceShorterThanTheFirstFramesComesWhole) {
    state.audioBuffer = makeStereoSample();
    state.effects = allEffectsOn();
    // 80 frames. There is no wait before filled() is checked, so the buffer has to be complete
    // when the call returns.
    addSliceInFrames(10, 90);
    auto buffer = applyEffectsToSlice(state.audioBuffer, 0, *state.slices[0], state.effects, Delivery::WhilePlaying);
    ASSERT_TRUE(buffer);
    EXPECT_TRUE(buffer->filled());
}


// A source that reached frames before the worker did is told of once, off
// the real-time thread, when the worker is done with the buffer.
TEST(VoiceBufferFiller, FramesPlayedAsSilenceAreLoggedOnceWhenTheBufferIsDone) {
    std::vector<std::string> logged;
    // The handler writes into a local vector by reference, so it is replaced at the end of the
    // test, before that vector goes away.
    engine::setLogHandler([&logged](const std::string& message) { logged.push_back(message); });
    const std::vector<double> x = loudBursts(100000);
    // With no missed frames nothing may be logged; with 384 exactly one message must come, and it
    // has to name that number.
    for (const std::size_t missed : {std::size_t{0}, std::size_t{384}}) {
        logged.clear();
        auto chain = std::make_unique<ChainInBlocks>(x.size(), readerOf(x), allEffectsOn(), kChainRate);
        chain->measure();
        auto buffer = engine::AudioBuffer::createFilling(1, x.size(), kChainRate);
        // Noted before the filling starts, so the count is already there when the worker finishes
        // the buffer.
        if (missed > 0) buffer->noteFramesMissed(missed);
        // The chain passes to the filler, but its reader still refers to x. That holds because x
        // is declared outside the loop and the wait comes before the end of each round.
        fillWhilePlaying(buffer, std::move(chain));
        waitForVoiceBuffersFilled();
        EXPECT_TRUE(buffer->filled());
        ASSERT_EQ(logged.size(), missed > 0 ? 1u : 0u);
        if (missed > 0) EXPECT_NE(logged.front().find("384 frames"), std::string::npos) << logged.front();
    }
    engine::setLogHandler({});
}

}  // namespace
}  // namespace norv::test
