// The loop export when slices follow the tempo: each hit plays its slice
// stretched to the bar's tempo, from the hit's own frame, at the same pitch.
#include "stretch_fixture.h"

#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"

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

}  // namespace
}  // namespace norv::test
