// The loop export when slices follow the tempo: each hit plays its slice
// stretched to the bar's tempo, from the hit's own frame, at the same pitch.
#include "stretch_fixture.h"

#include <algorithm>

#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"
#include "stretch/stretched_frames.h"

namespace norv::test {
namespace {

using StretchedLoop = StretchTest;

// The frames of the rendered bar louder than `threshold`: first and one past the last.
std::pair<std::size_t, std::size_t> soundingSpan(const std::vector<float>& x, std::size_t from, std::size_t to) {
    std::size_t first = to, last = from;
    for (std::size_t i = from; i < to; ++i) {
        if (std::abs(x[i]) <= 0.01f) continue;
        first = std::min(first, i);
        last = i + 1;
    }
    return {first, last};
}

double crossingFrequency(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (!(x[i - 1] < 0 && x[i] >= 0)) continue;
        last = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
        if (first < 0) first = last;
        ++crossings;
    }
    return (crossings - 1) * 48000 / (last - first);
}

// Slice 0.5 s long hit on steps 0 and 8 of a bar at 120 BPM (1 s apart):
// from 96 BPM each hit lasts 0.4 s and begins on its step's frame.
TEST_F(StretchedLoop, EachHitLastsItsStretchedLengthFromItsStepAtTheSamePitch) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "stretched" : "as it is");
        state.slices.clear();
        addSlice(0, 0.5)->fadeOut = 1;
        (*currentPattern(state))[0][0] = StepState::Trigger;
        (*currentPattern(state))[0][8] = StepState::Trigger;
        stretchFrom(96, 120);
        state.stretchToTempo = on;
        const std::vector<float> bar = renderLoop(takeLoopSnapshot(state));
        ASSERT_EQ(bar.size(), 96000u);
        const double length = on ? 19200 : 24000;
        for (const std::size_t step : {std::size_t{0}, std::size_t{48000}}) {
            const auto [first, last] = soundingSpan(bar, step, step + 48000);
            EXPECT_LE(first - step, 48u) << "the hit begins on its step";
            EXPECT_NEAR(static_cast<double>(last - step), length, 48);
            EXPECT_NEAR(crossingFrequency(bar, step + 4800, step + 14400), 440, 1);
        }
    }
}

// Slices of different lengths over a stereo sample, one reversed, each hit
// once: the export stretches those not made yet all at once, and the bar is
// the same to the sample however many were made before, one at a time.
TEST_F(StretchedLoop, AnExportStretchingTogetherEqualsOneFromStretchesMadeOneAtATime) {
    auto sample = engine::AudioBuffer::create(2, static_cast<std::size_t>(kRate), kRate);
    for (std::size_t i = 0; i < sample->length(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        sample->getChannelData(0)[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * t));
        sample->getChannelData(1)[i] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 660 * t * (1 + t)));
    }
    state.audioBuffer = sample;
    const double edges[] = {0, 0.1, 0.25, 0.3, 0.5, 0.8, 1};
    for (std::size_t i = 0; i + 1 < std::size(edges); ++i) {
        addSlice(edges[i], edges[i + 1])->reverse = i == 2;
        state.slices.back()->pan = i % 2 ? -0.5 : 0.5;
        (*currentPattern(state))[static_cast<int>(i)][static_cast<int>(2 * i)] = StepState::Trigger;
    }
    stretchFrom(96, 120);
    const auto madeAheadEvery = [](std::size_t every) {
        invalidateSliceStretches();
        const LoopSnapshot snapshot = takeLoopSnapshot(state);
        for (std::size_t i = 0; every && i < snapshot.slices.size(); i += every) {
            const Slice& slice = snapshot.slices[i];
            const auto frames = sliceFramesOf(slice.start, slice.end, *snapshot.sample);
            stretchedFrames(snapshot.sample, loopExportStretch(*frames, *snapshot.stretch, slice.reverse));
        }
        return renderLoop(snapshot);
    };
    const std::vector<float> oneAtATime = madeAheadEvery(1);
    ASSERT_GT(*std::max_element(oneAtATime.begin(), oneAtATime.end()), 0.1f);
    EXPECT_EQ(madeAheadEvery(0), oneAtATime) << "none made ahead";
    EXPECT_EQ(madeAheadEvery(2), oneAtATime) << "every other one made ahead";
}

}  // namespace
}  // namespace norv::test
