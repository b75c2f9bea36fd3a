// OfflineAudioContext: arguments, the rendered length and the clock.
#include <gtest/gtest.h>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

TEST(OfflineContext, RejectsUnsupportedArguments) {
    EXPECT_THROW(OfflineAudioContext(0, 128, 48000), NotSupportedError);
    EXPECT_THROW(OfflineAudioContext(1, 0, 48000), NotSupportedError);
    EXPECT_THROW(OfflineAudioContext(1, 128, 2999), NotSupportedError);
    EXPECT_THROW(OfflineAudioContext(1, 128, 768001), NotSupportedError);
    // The context itself is valid here; the zero-length buffer is what throws, and with a
    // different exception type from the constructor's.
    EXPECT_THROW(OfflineAudioContext(1, 128, 48000).createBuffer(1, 0, 48000), std::invalid_argument);
}

// 300 frames are not a whole number of quanta: three of 128 are rendered, so the clock stops at
// 384 while the result is cut to 300.
TEST(OfflineContext, RendersExactlyTheLengthOnceAndTheClockEndsOnAQuantum) {
    OfflineAudioContext context(2, 300, kRate);
    EXPECT_EQ(context.length(), 300u);
    EXPECT_EQ(context.currentTime(), 0.0);
    auto source = context.createBufferSource();
    source->setBuffer(constantBuffer(1000, 0.25f));
    source->connect(context.destination());
    source->start(0);
    const auto result = context.startRendering();
    EXPECT_EQ(result->length(), 300u);
    EXPECT_EQ(result->numberOfChannels(), 2u);
    EXPECT_EQ(result->sampleRate(), kRate);
    // The last frame of the second channel: the 1000-frame source outlasts the render, and its
    // mono signal must reach both sides.
    EXPECT_EQ(result->getChannelData(1)[299], 0.25f);
    EXPECT_DOUBLE_EQ(context.currentTime(), 384 / kRate);
    EXPECT_THROW(context.startRendering(), InvalidStateError);
}

}  // namespace
}  // namespace norv::engine::test
