// What the recorder keeps of a take: the blocks in order in its capture file,
// a single channel on both sides, frames lost to a stalled thread kept as
// silence of their length, and the take held to what a WAV file can hold.
#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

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

// The take's file read back: left and right of every frame.
struct TakeFrames {
    std::vector<float> left, right;
};
TakeFrames framesOf(CaptureFile& file) {
    std::vector<float> interleaved;
    EXPECT_TRUE(file.read(0, static_cast<std::size_t>(file.frames()), interleaved));
    TakeFrames out;
    for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        out.left.push_back(interleaved[i]);
        out.right.push_back(interleaved[i + 1]);
    }
    return out;
}

TEST(MultiTempoTake, WritesTheBlocksInOrderToItsFile) {
    RunState s;
    s.mtRecLength = 1;  // a previous take's count
    TakeKeeper take;
    take.begin(s);
    EXPECT_EQ(s.mtRecLength, 0);

    for (std::size_t n = 0; n < 3; ++n) {
        Block block(n);
        const auto outcome = take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(n), kRate);
        EXPECT_TRUE(outcome.kept);
        EXPECT_EQ(outcome.framesLostBefore, 0);
        block.left.assign(kBlock, 0.0f);  // the capture node reuses its blocks
    }
    EXPECT_EQ(s.mtRecLength, static_cast<long long>(3 * kBlock));
    const std::unique_ptr<CaptureFile> file = take.finish(s);
    ASSERT_TRUE(file);
    EXPECT_EQ(s.mtRecLength, 0);
    EXPECT_EQ(file->channels(), 2u);
    const TakeFrames frames = framesOf(*file);
    ASSERT_EQ(frames.left.size(), 3 * kBlock);
    for (std::size_t n = 0; n < 3; ++n) {
        const Block expected(n);
        EXPECT_TRUE(std::equal(expected.left.begin(), expected.left.end(), frames.left.begin() + n * kBlock)) << n;
        EXPECT_TRUE(std::equal(expected.right.begin(), expected.right.end(), frames.right.begin() + n * kBlock)) << n;
    }
    EXPECT_EQ(take.lostFrames(), 0);
}

TEST(MultiTempoTake, SingleChannelBlockGoesToBothSides) {
    RunState s;
    TakeKeeper take;
    take.begin(s);
    const Block block(0);
    take.add(s, block.left.data(), nullptr, kBlock, timeOfBlock(0), kRate);
    const TakeFrames frames = framesOf(*take.finish(s));
    EXPECT_EQ(frames.left, block.left);
    EXPECT_EQ(frames.right, block.left);
}

// Blocks the capture could not hand over in time leave a gap between the
// times of two blocks: it is written as silence of its exact length, so the
// sound after it stays where it was played.
TEST(MultiTempoTake, AGapBetweenBlocksIsKeptAsSilenceOfItsLength) {
    RunState s;
    TakeKeeper take;
    take.begin(s);
    struct Arrival {
        std::size_t block;
        double time;
        long long lostBefore;
    } arrivals[] = {
        {0, timeOfBlock(0), 0},
        {1, timeOfBlock(1), 0},
        {3, timeOfBlock(3), static_cast<long long>(kBlock)},  // a whole block handed back too late
        {4, timeOfBlock(4) + 384 / kRate, 384},               // three render quanta without a free block
        {5, timeOfBlock(5) + 384 / kRate, 0},
    };
    for (const Arrival& a : arrivals) {
        const Block block(a.block);
        const auto outcome = take.add(s, block.left.data(), block.right.data(), kBlock, a.time, kRate);
        EXPECT_TRUE(outcome.kept);
        EXPECT_EQ(outcome.framesLostBefore, a.lostBefore) << "block at " << a.time;
    }
    const long long lost = static_cast<long long>(kBlock) + 384;
    EXPECT_EQ(take.lostFrames(), lost);
    EXPECT_EQ(s.mtRecLength, static_cast<long long>(5 * kBlock) + lost);  // as long as the time it spans

    const TakeFrames frames = framesOf(*take.finish(s));
    ASSERT_EQ(frames.left.size(), 5 * kBlock + static_cast<std::size_t>(lost));
    // Each block at the frame its time gives it, silence between.
    std::size_t expectedAt = 0;
    for (const Arrival& a : arrivals) {
        expectedAt += static_cast<std::size_t>(a.lostBefore);
        for (std::size_t i = expectedAt - static_cast<std::size_t>(a.lostBefore); i < expectedAt; ++i) {
            ASSERT_EQ(frames.left[i], 0.0f) << i;
            ASSERT_EQ(frames.right[i], 0.0f) << i;
        }
        const Block block(a.block);
        ASSERT_EQ(frames.left[expectedAt], block.left[0]) << "block " << a.block;
        ASSERT_EQ(frames.right[expectedAt + kBlock - 1], block.right[kBlock - 1]) << "block " << a.block;
        expectedAt += kBlock;
    }

    take.begin(s);  // a new take starts counting afresh, from its own first block
    EXPECT_EQ(take.lostFrames(), 0);
    const Block block(0);
    EXPECT_EQ(take.add(s, block.left.data(), block.right.data(), kBlock, timeOfBlock(40), kRate).framesLostBefore, 0);
}

TEST(MultiTempoTake, StopsGrowingAtItsLongest) {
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
    EXPECT_EQ(take.finish(s)->frames(), static_cast<long long>(3 * kBlock));
}

TEST(MultiTempoTake, TheFileGoesWithTheTake) {
    RunState s;
    TakeKeeper take;
    take.begin(s);
    QString path;
    {
        const std::unique_ptr<CaptureFile> file = take.finish(s);
        path = file->path();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)))
            << path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
    take.begin(s);
    const QString second = take.finish(s)->path();
    take.begin(s);  // a take begun again drops the file of the one before
    EXPECT_FALSE(take.finish(s) == nullptr);
    EXPECT_FALSE(QFile::exists(second));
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
