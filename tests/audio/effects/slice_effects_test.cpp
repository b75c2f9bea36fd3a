/*
 * Checks that a slice of the loaded sample becomes the right mono buffer: frames cut out, turned
 * round if reversed, passed through the effect chain and kept in a cache bounded in bytes. Tests
 * set up the sample, slices and effects in the shared state, then ask for a slice by index and
 * compare the returned samples with a model computed here. Changes to state are picked up at the
 * next request, while the one test that writes into the sample's memory also invalidates the
 * cache. Later tests compare buffer handles and cache size to see what was reused and what was
 * dropped.
 */
#include "audio/effects/slice_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "audio/effects/effect_chain.h"
#include "audio/effects/slice_frames.h"
#include "effects_fixture.h"
#include "stretch/slice_stretch.h"
#include "support/slice_through_effects.h"

using namespace norv;
using norv::test::allEffectsOn;

namespace {

class SliceEffectsTest : public norv::test::EffectsStateTest {
protected:
    // Left-channel values of frames [first, end), 0 outside the sample.
    static std::vector<float> leftFrames(long first, long end) {
        std::vector<float> v;
        // Adding 1 makes frame 0 read 1/128, so a real first frame cannot be confused with
        // silence. Dividing by 128 is exact in binary floating point, which lets the tests compare
        // samples with == and no tolerance.
        for (long i = first; i < end; ++i)
            v.push_back(i >= 0 && i < static_cast<long>(kFrames) ? static_cast<float>(i + 1) / 128 : 0.0f);
        return v;
    }
};

}  // namespace

TEST_F(SliceEffectsTest, CutsTheCoveredFramesOfTheFirstChannel) {
    struct Case {
        const char* name;
        double startFrame, endFrame;  // bounds in frames of the sample's rate
        // Half-open range the buffer must hold, or nullopt where no buffer at all is expected.
        std::optional<std::pair<long, long>> frames;
    };
    // The range is floor(start) to ceil(end). Bounds 10.5 and 10.25 give [10, 11), one frame even
    // though the start lies after the end. Bounds 11.5 and 10.25 give 11 to 11, which is empty and
    // yields no buffer. Negative starts floor away from zero, so -3.5 becomes -4.
    const Case cases[] = {
        {"whole frames", 10, 20, {{10, 20}}},
        {"start floored, end ceiled", 10.5, 20.5, {{10, 21}}},
        {"past the end reads silence", 90, 110, {{90, 110}}},
        {"wholly past the end", 200, 204, {{200, 204}}},
        {"before the start reads silence", -3.5, 2, {{-4, 2}}},
        {"start after end, one frame", 10.5, 10.25, {{10, 11}}},
        {"start equals end inside a frame", 10.25, 10.25, {{10, 11}}},
        {"start equals end on a frame", 10, 10, std::nullopt},
        {"start after end, no frame", 11.5, 10.25, std::nullopt},
        {"far after end", 30, 10, std::nullopt},
    };
    state.audioBuffer = makeStereoSample();
    // Reversing must not change which frames are covered, so both directions share the table and
    // the expected list is simply turned round. Silence past the end then comes first.
    for (bool reverse : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(reverse ? "reversed" : "forwards");
            // Emptying the list keeps the slice under test at index 0 in each round.
            state.slices.clear();
            addSliceInFrames(c.startFrame, c.endFrame)->reverse = reverse;
            const auto buffer = norv::test::recordSliceThroughEffects(0);
            if (!c.frames) {
                EXPECT_EQ(buffer, nullptr) << c.name;
                continue;
            }
            ASSERT_NE(buffer, nullptr) << c.name;
            // The sample is stereo, but one channel comes out, holding the left values.
            EXPECT_EQ(buffer->numberOfChannels(), 1u) << c.name;
            EXPECT_EQ(buffer->sampleRate(), kRate) << c.name;
            std::vector<float> expected = leftFrames(c.frames->first, c.frames->second);
            if (reverse) std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(samplesOf(*buffer), expected) << c.name;
        }
    }
}

TEST_F(SliceEffectsTest, NoSampleOrNoSliceGivesNoBuffer) {
    // With a slice but no sample there is nothing to cut, so index 0 gives null. Once the sample
    // is set, the index itself is at fault: 1 is one past the single slice and -1 lies below the
    // first.
    addSliceInFrames(0, 10);
    EXPECT_EQ(norv::test::recordSliceThroughEffects(0), nullptr);
    state.audioBuffer = makeStereoSample();
    EXPECT_EQ(sliceVoiceBuffer(1, currentSceneOf(state).bpm), nullptr);
    EXPECT_EQ(sliceVoiceBuffer(-1, currentSceneOf(state).bpm), nullptr);
}

TEST(SliceFrameRange, BoundsThatAreNotNumbersCoverNoFrames) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and infinity have no integer frame number, and converting them to one is undefined
    // behaviour in C++, so a bound of either kind must give an empty optional. The finite case
    // shows the scaling: 0.5 s and 1 s at 48000 Hz are frames 24000 and 48000.
    EXPECT_FALSE(sliceFrameRange(nan, 1, 48000));
    EXPECT_FALSE(sliceFrameRange(0, nan, 48000));
    EXPECT_FALSE(sliceFrameRange(0, inf, 48000));
    EXPECT_FALSE(sliceFrameRange(-inf, 1, 48000));
    EXPECT_EQ(sliceFrameRange(0.5, 1, 48000), (FrameRange{24000, 48000}));
}

TEST_F(SliceEffectsTest, RunsTheChainWithTheSampleRateAndStoresFloats) {
    // 0.025 s at 1024 Hz is 25 frames, so the short reverb echoes inside the slice.
    state.audioBuffer = makeStereoSample();
    state.effects.overdrive = {40, 70, true};
    state.effects.reverb = {ReverbMode::Short, 50, true};
    addSliceInFrames(5, 95);

    const auto dry = leftFrames(5, 95);
    std::vector<double> expected(dry.begin(), dry.end());
    runEffectChain(expected, state.effects, kRate);
    // Narrowing to float happens once, after the whole chain has run on doubles. Rounding between
    // effects could change the last bits and break the exact comparison below.
    std::vector<float> expectedFloats(expected.begin(), expected.end());

    const auto buffer = norv::test::recordSliceThroughEffects(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(samplesOf(*buffer), expectedFloats);
    // Guards against a chain that does nothing, which would make the comparison with the expected
    // values prove little.
    EXPECT_NE(samplesOf(*buffer), dry);
}

// The echoes follow the reversed material: the chain runs after the frames
// are turned round, not before.
TEST_F(SliceEffectsTest, AReversedSliceRunsTheChainOverItsFramesLastToFirst) {
    state.audioBuffer = makeStereoSample();
    state.effects.reverb = {ReverbMode::Short, 50, true};
    addSliceInFrames(5, 95)->reverse = true;

    auto frames = leftFrames(5, 95);
    // The model turns the frames round before adding echoes, so an echo trails the reversed sound.
    // Echoing first and reversing afterwards would put each echo ahead of its source.
    std::reverse(frames.begin(), frames.end());
    // Short reverb at 1024 Hz: echoes 25 frames apart at 1/4, 1/16, 1/64, no
    // peak above 1, half of it blended with the dry frames.
    std::vector<float> expected;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        double wet = frames[i];
        // The test on i keeps the unsigned index from wrapping below zero. Frame 60, for example,
        // adds a quarter of frame 35 and a sixteenth of frame 10, and gets no third echo because
        // that needs i of at least 75.
        for (int k = 1; k <= 3; ++k)
            if (i >= 25u * k) wet += frames[i - 25 * k] * std::pow(0.25, k);
        expected.push_back(static_cast<float>(0.5 * frames[i] + 0.5 * wet));
    }

    const auto buffer = norv::test::recordSliceThroughEffects(0);
    ASSERT_NE(buffer, nullptr);
    const auto played = samplesOf(*buffer);
    ASSERT_EQ(played.size(), expected.size());
    // The model sums the echoes directly rather than calling the chain, so rounding may differ and
    // a small tolerance is needed.
    for (std::size_t i = 0; i < played.size(); ++i) EXPECT_NEAR(played[i], expected[i], 1e-6) << i;
}

TEST_F(SliceEffectsTest, BypassPlaysTheExactFrames) {
    state.audioBuffer = makeStereoSample();
    state.effects = allEffectsOn();
    // The effects stay enabled, so bypass alone has to keep them from touching the samples.
    state.effects.bypass = true;
    addSliceInFrames(3, 60);
    EXPECT_EQ(samplesOf(*norv::test::recordSliceThroughEffects(0)), leftFrames(3, 60));
}

// ---- Cache

TEST_F(SliceEffectsTest, RepeatStartWithNothingChangedReturnsTheSameBuffer) {
    state.audioBuffer = makeStereoSample();
    state.effects = allEffectsOn();
    addSliceInFrames(0, 50);
    addSliceInFrames(50, 100);
    // Buffer handles compare by address, so the equalities below show that the same object came
    // back and not an equal copy made afresh.
    const auto first = norv::test::recordSliceThroughEffects(0);
    const auto other = norv::test::recordSliceThroughEffects(1);
    EXPECT_EQ(norv::test::recordSliceThroughEffects(0), first);  // another position does not evict it
    EXPECT_EQ(norv::test::recordSliceThroughEffects(1), other);
}

TEST_F(SliceEffectsTest, AnyChangeIsHeardFromTheNextStart) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // The lambdas capture nothing, which works because state has static storage. Slice times are
    // in seconds: 2.0 / kRate moves the start from frame 10 to frame 2, and 70.0 / kRate moves the
    // end from frame 60 to frame 70.
    const Case cases[] = {
        {"start moved", [] { state.slices[0]->start = 2.0 / kRate; }},
        {"end moved", [] { state.slices[0]->end = 70.0 / kRate; }},
        {"reversed", [] { state.slices[0]->reverse = true; }},
        {"compressor ratio", [] { state.effects.compressor.ratio = 8; }},
        {"overdrive drive", [] { state.effects.overdrive.drive = 90; }},
        {"decimator bits", [] { state.effects.decimator.bits = 3; }},
        {"reverb mode", [] { state.effects.reverb.mode = ReverbMode::Long; }},
        {"reverb mix", [] { state.effects.reverb.mix = 10; }},
        {"pedal disabled", [] { state.effects.overdrive.enabled = false; }},
        {"bypass", [] { state.effects.bypass = true; }},
        {"new sample",
         [] {
             state.audioBuffer = makeStereoSample();
             // Frame 20 lies inside the slice [10, 60) and held 21/128, so the new value has to
             // show in the result.
             state.audioBuffer->getChannelData(0)[20] = 0.75f;
         }},
        {"sample written in place",
         [] {
             // Writing through the channel pointer leaves the sample handle as it was, so the edit
             // is announced by invalidating the cache.
             state.audioBuffer->getChannelData(0)[20] = 0.75f;
             invalidateSliceEffectsCache();
         }},
    };
    for (const Case& c : cases) {
        resetState();
        state.audioBuffer = makeStereoSample();
        state.effects = allEffectsOn();
        state.effects.reverb.mode = ReverbMode::Short;  // echoes 25 frames apart, inside the slice
        addSliceInFrames(10, 60);
        // Puts a result in the cache before the change. Holding on to it also keeps its address
        // from being reused, so the later handle comparison is meaningful.
        const auto before = norv::test::recordSliceThroughEffects(0);
        c.change();
        const auto after = norv::test::recordSliceThroughEffects(0);

        // Emptying the cache forces a fresh computation, which serves as the reference for what
        // the changed state should sound like.
        invalidateSliceEffectsCache();
        const auto uncached = norv::test::recordSliceThroughEffects(0);
        ASSERT_NE(after, nullptr) << c.name;
        EXPECT_NE(after, before) << c.name;
        EXPECT_NE(samplesOf(*after), samplesOf(*before)) << c.name;
        EXPECT_EQ(samplesOf(*after), samplesOf(*uncached)) << c.name;
    }
}

TEST_F(SliceEffectsTest, SampleReplacedByOneOfTheSameShapeIsNotMistakenForTheOld) {
    state.audioBuffer = makeStereoSample();
    addSliceInFrames(0, 40);
    const auto before = norv::test::recordSliceThroughEffects(0);
    auto louder = makeStereoSample();
    // Both samples come from the same maker, and frame 5 alone differs, 0.5 in place of 6/128.
    // Matching on shape would bring back the old result.
    louder->getChannelData(0)[5] = 0.5f;
    state.audioBuffer = louder;  // the old buffer is freed here
    EXPECT_EQ(samplesOf(*norv::test::recordSliceThroughEffects(0))[5], 0.5f);
    // A buffer handed out earlier keeps its contents; the new result must not be written over it.
    EXPECT_NE(samplesOf(*before)[5], 0.5f);
}

// A sample of 500 s at 48 kHz cut into 200 slices of 2.5 s: their results
// together are larger than the cache may hold.
TEST_F(SliceEffectsTest, TheCacheStaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    constexpr double kLongRate = 48000;
    constexpr int kSlices = 200;
    constexpr double kSliceSeconds = 2.5;
    state.audioBuffer = engine::AudioBuffer::create(1, std::size_t(kLongRate * kSliceSeconds * kSlices), kLongRate);
    for (int i = 0; i < kSlices; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * kSliceSeconds;
        slice->end = (i + 1) * kSliceSeconds;
        state.slices.push_back(slice);
    }
    // One slice is 48000 * 2.5 = 120000 frames, or 480000 bytes with four-byte floats, so 200
    // slices come to 96 million bytes.
    const std::size_t sliceBytes = std::size_t(kLongRate * kSliceSeconds) * sizeof(float);
    const std::size_t room = kSliceEffectsCacheBytes / sliceBytes;
    // Without more slices than room nothing would be evicted and the checks below would show
    // nothing.
    ASSERT_LT(room, std::size_t(kSlices));

    // Only the cache holds the results, so a result it drops is freed.
    std::vector<std::weak_ptr<engine::AudioBuffer>> results;
    for (int i = 0; i < kSlices; ++i) {
        results.push_back(norv::test::recordSliceThroughEffects(i));
        ASSERT_LE(sliceEffectsCacheBytes(), kSliceEffectsCacheBytes) << i;
    }
    // Equality, not just staying under the bound, shows that no result is dropped while another
    // whole one would still fit.
    EXPECT_EQ(sliceEffectsCacheBytes(), room * sliceBytes);
    // Slices were requested in index order, so the survivors are the last ones. Room for 150, say,
    // would leave indices 50 to 199 alive.
    const std::size_t oldest = kSlices - room;
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(!results[i].expired(), i >= oldest) << i;

    // Using the oldest result makes the next one the least recently used.
    EXPECT_EQ(norv::test::recordSliceThroughEffects(int(oldest)), results[oldest].lock());
    // Slice 0 was evicted earlier, so it is computed again and pushes out one result. That must be
    // oldest + 1, because the line above has just used oldest.
    norv::test::recordSliceThroughEffects(0);
    EXPECT_FALSE(results[oldest].expired());
    EXPECT_TRUE(results[oldest + 1].expired());
    EXPECT_EQ(sliceEffectsCacheBytes(), room * sliceBytes);

    invalidateSliceEffectsCache();
    EXPECT_EQ(sliceEffectsCacheBytes(), 0u);
    for (const auto& result : results) EXPECT_TRUE(result.expired());
}
