// Snap to zero: every edge each gesture makes lands on a zero crossing of
// channel 0 within 5 ms, or stays where there is none; with the setting off
// the edges are exactly those made without it.
#include "editor/zero_crossing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "editor/editor_actions.h"
#include "editor/waveform_geometry.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;

namespace {

constexpr double kRate = 1000;  // one frame a millisecond
constexpr std::size_t kFrames = 10000;

// 10 s at 1 kHz: silence (no crossing) except for square bursts of period
// 40 frames, each starting on a positive half, from frame 1000 to 3000 and
// from 5000 to 9000. Crossings are at 1000 + 20 k (falling at odd k, rising
// at even k > 0) and likewise from 5000; frame 1000 itself follows silence
// and is no crossing, while the first frame of silence after each burst
// (3000, 9000) is one: the bursts end on a negative half.
std::shared_ptr<engine::AudioBuffer> squareBursts() {
    auto sample = engine::AudioBuffer::create(1, kFrames, kRate);
    float* x = sample->getChannelData(0);
    for (auto [from, to] : {std::pair{1000, 3000}, std::pair{5000, 9000}})
        for (int i = from; i < to; ++i) x[i] = ((i - from) / 20) % 2 ? -0.5f : 0.5f;
    return sample;
}

// The crossing frames of squareBursts.
bool isCrossing(double seconds) {
    const double frame = seconds * kRate;
    const auto i = static_cast<int>(std::lround(frame));
    if (std::fabs(frame - i) > 1e-6) return false;
    const auto inBurst = [i](int from, int to) { return i > from && i < to && (i - from) % 20 == 0; };
    return inBurst(1000, 3000) || inBurst(5000, 9000) || i == 3000 || i == 9000;
}

class SnapToZero : public testing::Test {
protected:
    void SetUp() override {
        state = State{};
        state.audioBuffer = squareBursts();
    }
    void TearDown() override { state = State{}; }

    // Every edge of every slice, after `gesture`, with snapping on and off.
    static std::vector<double> edgesAfter(const std::function<void()>& gesture, bool snap) {
        state.slices.clear();
        state.snapToZero = snap;
        gesture();
        std::vector<double> edges;
        for (const SliceRef& slice : state.slices) edges.insert(edges.end(), {slice->start, slice->end});
        return edges;
    }
};

}  // namespace

TEST(NearestZeroCrossing, TheNearestWithinFiveMillisecondsOrNone) {
    const auto sample = squareBursts();
    const float* x = sample->getChannelData(0);
    const struct {
        double t;
        double expected;
    } table[] = {
        {1.0213, 1.020},  // falling crossing 1.3 frames before
        {1.0387, 1.040},  // rising crossing 1.3 frames after
        {1.0251, 1.0251}, // 5.1 frames from 1.020, 14.9 from 1.040: out of reach
        {0.5, 0.5},       // silence: no crossing in reach
        {1.0, 1.0},       // a burst starting after silence: no crossing at its start
        {0.996, 0.996},   // the nearest crossing (1.020) is 24 ms away
        {3.004, 3.000},   // the burst's end, falling to silence
        {1.015, 1.020},   // exactly 5 ms away is within reach
        {1.0149, 1.0149}, // neither 1.020 (5.1 ms) nor 1.000 (no crossing)
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.t);
        EXPECT_DOUBLE_EQ(nearestZeroCrossing(x, kFrames, kRate, row.t), row.expected);
    }
}

TEST_F(SnapToZero, EveryGestureLandsOnACrossingOrStays) {
    DoubleTapDetector taps;
    double now = 10000;
    const auto doubleTapAt = [&](double x) {  // a 1000-pixel surface: 100 pixels a second
        now += 1000;
        pressWaveform(taps, x, 100, 1000, now, true);
        pressWaveform(taps, x, 100, 1000, now + 100, true);
    };
    const auto grab = [&](double startSeconds) {
        state.slices = {makeSlice(startSeconds, startSeconds + 0.4)};
        state.selectedSliceForEditing = state.slices[0];
    };
    const struct {
        const char* name;
        std::function<void()> gesture;
    } gestures[] = {
        {"detection", [] { detectTransients(0.5); }},
        {"double tap in a burst", [&] { doubleTapAt(110.33); }},
        {"double tap in silence", [&] { doubleTapAt(40.12); }},
        {"drag of the start", [&] {
             grab(1.2);
             now += 1000;
             pressWaveform(taps, 120, 100, 1000, now, true);
             moveEdgeDrag(151.83, 1000, now + 10);
             releaseEdgeDrag();
         }},
        {"start and end sliders", [&] {
             grab(1.2);
             moveSliceEdgeSlider(0, SliceParam::Start, 1.1177);
             releaseSliceEdgeSlider(0, SliceParam::End, 5.3561);
         }},
        {"grid by count", [] { sliceByGrid(GridDivision::Count, 7, false); }},
        {"grid by sixteenths", [] { sliceByGrid(GridDivision::Sixteenth, 16, false); }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.name);
        const std::vector<double> plain = edgesAfter(g.gesture, false);
        const std::vector<double> snapped = edgesAfter(g.gesture, true);
        ASSERT_FALSE(snapped.empty());
        ASSERT_EQ(snapped.size(), plain.size());
        int moved = 0;
        for (std::size_t k = 0; k < snapped.size(); ++k) {
            SCOPED_TRACE(plain[k]);
            if (snapped[k] != plain[k]) {
                ++moved;
                EXPECT_TRUE(isCrossing(snapped[k])) << snapped[k];
                EXPECT_LE(std::fabs(snapped[k] - plain[k]), 0.005 + 1e-12);
            } else {
                // Kept: on a crossing already, or none within reach.
                EXPECT_TRUE(isCrossing(plain[k]) ||
                            nearestZeroCrossing(state.audioBuffer->getChannelData(0), kFrames, kRate, plain[k]) ==
                                plain[k]);
            }
        }
        if (std::string(g.name) != "double tap in silence") {
            EXPECT_GT(moved, 0);
        }
    }
}

TEST_F(SnapToZero, OffByDefaultAndOffLeavesEveryEdgeAsMade) {
    EXPECT_FALSE(State{}.snapToZero);
    DoubleTapDetector taps;
    pressWaveform(taps, 110.33, 100, 1000, 10000, true);
    pressWaveform(taps, 110.33, 100, 1000, 10100, true);
    ASSERT_EQ(state.slices.size(), 1u);
    EXPECT_EQ(state.slices[0]->start, waveformTimeAt(110.33, 1000, 10));  // the time under the pointer
    moveSliceEdgeSlider(0, SliceParam::End, 1.5557);
    EXPECT_EQ(state.slices[0]->end, 1.5557);
}
