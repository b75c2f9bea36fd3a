// The capture node (ScriptProcessorNode): consecutive blocks in order, none
// lost, only while connected onward.
#include <gtest/gtest.h>

#include "audio/engine/errors.h"
#include "render_fixture.h"

namespace norv::engine::test {
namespace {

// The samples of all blocks joined end to end, with one playback time per block.
struct Captured {
    std::vector<float> left, right;
    std::vector<double> times;
};

Captured capture(std::size_t frames, std::size_t blockSize, bool connectOnward) {
    OfflineAudioContext context(1, frames, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(frames));  // mono: arrives on both sides
    auto processor = context.createScriptProcessor(blockSize, 2, 2);
    // A processor runs only when something downstream pulls on it. The zero gain provides that
    // path to the destination while keeping its output silent.
    auto mute = context.createGain();
    mute->gain().setValue(0.0f);
    source->connect(processor);
    if (connectOnward) {
        processor->connect(mute);
        mute->connect(context.destination());
    }
    Captured result;
    processor->setOnAudioProcess([&](const AudioProcessingEvent& e) {
        EXPECT_EQ(e.inputBuffer->numberOfChannels(), 2u);
        EXPECT_EQ(e.inputBuffer->length(), blockSize);
        const float* l = e.inputBuffer->getChannelData(0);
        const float* r = e.inputBuffer->getChannelData(1);
        // Copies the block out during the callback, so the result does not depend on the event's
        // buffer afterwards. Appending in call order also means a lost or swapped block breaks the
        // count seen by the caller.
        result.left.insert(result.left.end(), l, l + blockSize);
        result.right.insert(result.right.end(), r, r + blockSize);
        result.times.push_back(e.playbackTime);
    });
    source->start(0);
    context.startRendering();
    return result;
}

TEST(CaptureNode, DeliversConsecutiveBlocksInOrder) {
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kBlocks = 12;
    const Captured c = capture(kBlock * kBlocks, kBlock, true);
    ASSERT_EQ(c.left.size(), kBlock * kBlocks);
    for (std::size_t i = 0; i < c.left.size(); ++i) {
        ASSERT_EQ(c.left[i], static_cast<float>(i + 1)) << i;
        ASSERT_EQ(c.right[i], static_cast<float>(i + 1)) << i;
    }
    // Block b is full after (b + 1) * 4096 frames and is due to be heard one block later. Block 0
    // therefore carries the time of frame 8192.
    for (std::size_t b = 0; b < kBlocks; ++b)
        EXPECT_DOUBLE_EQ(c.times[b], static_cast<double>((b + 2) * kBlock) / kRate);
}

TEST(CaptureNode, DoesNotRunUnlessConnectedOnward) {
    // Three blocks' worth of input passes, but nothing pulls on the processor, so no callback may
    // come.
    const Captured c = capture(4096 * 3, 1024, false);
    EXPECT_TRUE(c.left.empty());
}

TEST(CaptureNode, KeepsDeliveringSilenceWhenNothingPlays) {
    OfflineAudioContext context(1, 4096, kRate);
    auto processor = context.createScriptProcessor(1024, 2, 2);
    processor->connect(context.destination());
    int blocks = 0;
    processor->setOnAudioProcess([&](const AudioProcessingEvent& e) {
        ++blocks;
        // A fatal assertion inside a lambda leaves just that callback, so the rendering and the
        // block count carry on.
        for (std::size_t i = 0; i < 1024; ++i) ASSERT_EQ(e.inputBuffer->getChannelData(0)[i], 0.0f);
    });
    context.startRendering();
    // 4096 frames divided by 1024 make four blocks, delivered even though no source feeds the
    // node.
    EXPECT_EQ(blocks, 4);
}

TEST(CaptureNode, RejectsBadSizes) {
    OfflineAudioContext context(1, 128, kRate);
    // 1000 is not a power of two, and a node with neither inputs nor outputs is refused as well.
    // Size 0 leaves the choice to the engine, which picks 4096.
    EXPECT_THROW(context.createScriptProcessor(1000), IndexSizeError);
    EXPECT_THROW(context.createScriptProcessor(4096, 0, 0), IndexSizeError);
    EXPECT_EQ(context.createScriptProcessor(0)->bufferSize(), 4096u);
}

}  // namespace
}  // namespace norv::engine::test
