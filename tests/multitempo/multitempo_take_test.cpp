// What the recorder keeps of a take: copies of the blocks in order, a single
// channel on both sides, frames lost to a stalled thread counted, and the
// take held to what a WAV file can hold.
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

#include "io/wav_encoder.h"
#include "multitempo/multitempo_take.h"

namespace norv::test {
namespace {

constexpr double kRate = 48000;
constexpr std::size_t kBlock = kTakeBlockFrames;

// Block n holds values counting on from n * block size; the right side negated.
struct Block {
    std::vector<float> left, right;
    explicit Block(std::size_t n) : left(kBlock), right(kBlock) {
        std::iota(left.begin(), left.end(), static_cast<float>(n * kBlock));
        for (std::size_t i = 0; i < kBlock; ++i) right[i] = -left[i];
    }
};

double timeOfBlock(std::size_t n) { return static_cast<double>((n + 2) * kBlock) / kRate; }

TEST(MultiTempoTake, KeepsCopiesOfTheBlocksInOrder) {
    RunState s;
    s.mtRecBuffersL = {{9.0f}};  // a previous take's leftovers
    s.mtRecLength = 1;
    TakeKeeper take;
    take.begin(s);
    EXPECT_TRUE(s.mtRecBuffersL.empty());
    EXPECT_EQ(s.mtRecLength, 0);

    for (std::size_t n = 0; n < 3; ++n) {
        Block block(n);
        const auto outcome = take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(n), kRate);
        EXPECT_TRUE(outcome.kept);
        EXPECT_EQ(outcome.framesLostBefore, 0);
        block.left.assign(kBlock, 0.0f);  // the capture node reuses its blocks
    }
    ASSERT_EQ(s.mtRecBuffersL.size(), 3u);
    ASSERT_EQ(s.mtRecBuffersR.size(), 3u);
    EXPECT_EQ(s.mtRecLength, static_cast<long long>(3 * kBlock));
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_EQ(s.mtRecBuffersL[n], Block(n).left) << n;
        EXPECT_EQ(s.mtRecBuffersR[n], Block(n).right) << n;
    }
    EXPECT_EQ(take.lostFrames(), 0);
}

TEST(MultiTempoTake, SingleChannelBlockGoesToBothSides) {
    RunState s;
    TakeKeeper take;
    take.begin(s);
    const Block block(0);
    take.add(s, block.left.data(), nullptr, kBlock, timeOfBlock(0), kRate);
    EXPECT_EQ(s.mtRecBuffersL[0], block.left);
    EXPECT_EQ(s.mtRecBuffersR[0], block.left);
}

TEST(MultiTempoTake, CountsTheFramesMissingBetweenBlocks) {
    RunState s;
    TakeKeeper take;
    take.begin(s);
    const Block block(0);
    struct Arrival {
        double time;
        long long lostBefore;
    } arrivals[] = {
        {timeOfBlock(0), 0},
        {timeOfBlock(1), 0},
        {timeOfBlock(3), static_cast<long long>(kBlock)},      // a whole block handed back too late
        {timeOfBlock(4) + 384 / kRate, 384},                    // three render quanta without a free block
        {timeOfBlock(5) + 384 / kRate, 0},
    };
    for (const Arrival& a : arrivals) {
        const auto outcome = take.add(s, block.left.data(), block.right.data(), kBlock, a.time, kRate);
        EXPECT_TRUE(outcome.kept);
        EXPECT_EQ(outcome.framesLostBefore, a.lostBefore) << "block at " << a.time;
    }
    EXPECT_EQ(take.lostFrames(), static_cast<long long>(kBlock) + 384);
    EXPECT_EQ(s.mtRecLength, static_cast<long long>(5 * kBlock));  // what arrived is all kept

    take.begin(s);  // a new take starts counting afresh, from its own first block
    EXPECT_EQ(take.lostFrames(), 0);
    EXPECT_EQ(take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(40), kRate).framesLostBefore, 0);
}

TEST(MultiTempoTake, StopsGrowingAtItsLongestInWholeBlocks) {
    RunState s;
    TakeKeeper take(3 * kBlock);
    take.begin(s);
    const Block block(0);
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_TRUE(take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(n), kRate).kept);
    const auto atLimit = take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(3), kRate);
    EXPECT_FALSE(atLimit.kept);
    EXPECT_TRUE(atLimit.full);
    const auto later = take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(4), kRate);
    EXPECT_FALSE(later.kept);
    EXPECT_FALSE(later.full);  // reported once
    EXPECT_EQ(s.mtRecLength, static_cast<long long>(3 * kBlock));
    EXPECT_EQ(s.mtRecBuffersL.size(), 3u);
}

TEST(MultiTempoTake, LongestTakeIsTheLongestWholeBlockStereoWavFile) {
    EXPECT_EQ(kMaxTakeFrames % static_cast<long long>(kBlock), 0);
    EXPECT_NO_THROW(wavDataSize(static_cast<std::size_t>(kMaxTakeFrames), 2));
    EXPECT_THROW(wavDataSize(static_cast<std::size_t>(kMaxTakeFrames) + kBlock, 2), std::length_error);
    EXPECT_GT(static_cast<double>(kMaxTakeFrames) / kRate, 6 * 3600.0);
    EXPECT_EQ(TakeKeeper().maxFrames(), kMaxTakeFrames);
}

}  // namespace
}  // namespace norv::test
