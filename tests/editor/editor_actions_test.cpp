/*
 * Exercises the editor operations on the global state record without a window: importing a sample,
 * detecting slices, and a gesture sequence of double tap, edge drag and wheel. Each test imports a
 * sample with one spike, acts on it and reads the results back from the record.
 */
#include "editor/editor_actions.h"

#include <gtest/gtest.h>

#include "audio/waveform_cache.h"
#include "editor_fixture.h"

using namespace norv;
using norv::test::makeSlice;

namespace {

class EditorActions : public testing::Test {
protected:
    // The record is global, so it is reset on both sides: leftovers of another test cannot leak
    // in, nor these slices out.
    void SetUp() override { state = State{}; }
    void TearDown() override { state = State{}; }
};

std::shared_ptr<engine::AudioBuffer> sampleWithSpike(std::size_t frames, std::size_t spikeAt) {
    auto sample = engine::AudioBuffer::create(1, frames, 44100);
    sample->getChannelData(0)[spikeAt] = 0.9f;
    return sample;
}

}  // namespace

TEST_F(EditorActions, ImportBuildsTheCacheAtTheWindowWidthAndEmptiesTheList) {
    state.slices = {makeSlice(0, 1)};
    state.selectedSlice = 0;
    adoptImportedSample(sampleWithSpike(44100, 100), "spike.wav", 300);
    ASSERT_TRUE(state.waveformCache);
    EXPECT_EQ(state.waveformCache->levels.at(1).size(), 604u);  // 44100 / floor(44100 / 600)
    EXPECT_TRUE(state.slices.empty());
    EXPECT_EQ(state.selectedSlice, 0);
}

TEST_F(EditorActions, DetectionNeedsASampleAndReplacesTheList) {
    state.slices = {makeSlice(0, 1)};
    detectTransients(0.5);
    EXPECT_EQ(state.slices.size(), 1u);  // no sample: nothing at all

    adoptImportedSample(sampleWithSpike(44100, 100), "spike.wav", 1280);
    state.slices = {makeSlice(0, 1), makeSlice(2, 3)};
    // The editing slice belongs to the list that detection throws away, so its position can no
    // longer be found afterwards.
    state.selectedSliceForEditing = state.slices[1];
    detectTransients(0.5);
    ASSERT_EQ(state.slices.size(), 1u);
    EXPECT_DOUBLE_EQ(state.slices[0]->start, 100 / 44100.0);
    EXPECT_FALSE(slicePosition(state, state.selectedSliceForEditing));
}

TEST_F(EditorActions, DoubleTapThenDragThenWheelOnTheGlobalRecord) {
    // 10 s over 1000 px puts 100 px to a second: the tap at 200 starts a slice at 2 s, its end
    // lies at 250, within reach of the press at 252, and dragging to 300 sets 3 s.
    adoptImportedSample(sampleWithSpike(441000, 100), "spike.wav", 1280);  // 10 s
    DoubleTapDetector taps;
    EXPECT_EQ(pressWaveform(taps, 200, 100, 1000, 10000, true), WaveformPress::Ignored);
    EXPECT_EQ(pressWaveform(taps, 200, 100, 1000, 10100, true), WaveformPress::SliceMade);
    ASSERT_EQ(state.slices.size(), 1u);
    EXPECT_EQ(pressWaveform(taps, 252, 100, 1000, 20000, true), WaveformPress::EdgeGrabbed);
    EXPECT_EQ(moveEdgeDrag(300, 1000, 20050), 0);
    EXPECT_DOUBLE_EQ(state.slices[0]->end, 3);
    EXPECT_EQ(releaseEdgeDrag(), 0);
    EXPECT_FALSE(state.draggingSlice);
    EXPECT_FALSE(wheelEditingSlice(120).newEditingSlice);  // already the only slice
    EXPECT_TRUE(wheelEditingSlice(120).consumed);
}
