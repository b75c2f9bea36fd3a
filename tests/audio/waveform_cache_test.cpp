/*
 * Checks the peak levels computed for drawing a waveform against a slow, literal second
 * calculation, and against values worked out by hand where the buffer is tiny. Seeded noise goes
 * through the cache builder and its levels are compared peak by peak with that calculation. The
 * last tests turn to reading: which stored level a zoom factor selects, and what comes back when
 * that level is absent.
 */
#include "audio/waveform_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "audio/engine/audio_buffer.h"

using namespace norv;

namespace {

// The peak arithmetic written out term by term, as a reference.
WaveformLevel referenceLevel(const float* x, long long n, long long target) {
    // Frames per peak, at least 1 so that a buffer shorter than the target gets one peak per
    // frame. The target must not be 0 here. 20000 frames at target 2560 give ds = 7, 2857 peaks
    // and one frame left out.
    const long long ds = std::max(1LL, n / target);
    const long long peaks = n / ds;
    // A peak takes w readings spread over its ds frames. From ds = 32 upwards w is 8 × ds, so a
    // frame is read 8 times; below that w stays 256 and frames may be read unequally often.
    const long long w = std::max(256LL, ds * 8);
    WaveformLevel level;
    for (long long i = 0; i < peaks; ++i) {
        // lo and hi start at 0, so a run of purely positive values reports a minimum of 0, and a
        // purely negative run a maximum of 0.
        double sum = 0, lo = 0, hi = 0;
        for (long long j = 0; j < w; ++j) {
            const double v = x[static_cast<long long>(std::floor(i * ds + static_cast<double>(j * ds) / w))];
            sum += v * v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        level.push_back({std::sqrt(sum / w), lo, hi});
    }
    return level;
}

std::shared_ptr<engine::AudioBuffer> noiseBuffer(std::size_t frames, double rate, unsigned seed = 7) {
    auto buffer = engine::AudioBuffer::create(2, frames, rate);
    float* x = buffer->getChannelData(0);
    unsigned state = seed;
    for (std::size_t i = 0; i < frames; ++i) {
        // Unsigned overflow wraps, so a seed gives the same noise on every run. The top 24 bits
        // fit a float exactly and are scaled to about -0.2 to 1.0.
        state = state * 1664525u + 1013904223u;
        // Mostly positive so that some peaks have no negative value (min stays 0).
        x[i] = static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 1.2f - 0.2f;
    }
    std::fill_n(buffer->getChannelData(1), frames, 0.9f);  // other channels are not read
    return buffer;
}

void expectLevelsMatch(const WaveformLevel& actual, const WaveformLevel& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].rms, expected[i].rms, 1e-12) << "peak " << i;
        EXPECT_EQ(actual[i].min, expected[i].min) << "peak " << i;
        EXPECT_EQ(actual[i].max, expected[i].max) << "peak " << i;
    }
}

}  // namespace

TEST(WaveformCache, LevelTargetsFollowTheWindowWidth) {
    // Width × 2 × level, capped at 4096: 300 gives 600, 1200 and 2400, then 4800 and 9600 are both
    // cut to 4096.
    const long long at1280[] = {2560, 4096, 4096, 4096, 4096};
    const long long at300[] = {600, 1200, 2400, 4096, 4096};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(waveformLevelTarget(1280, kWaveformPixelsPerLevel, kWaveformLevels[k]), at1280[k]);
        EXPECT_EQ(waveformLevelTarget(300, kWaveformPixelsPerLevel, kWaveformLevels[k]), at300[k]);
    }
    EXPECT_EQ(waveformLevelTarget(100.75, 2, 1), 201);  // floor of the product
}

TEST(WaveformCache, ShortBufferHasOnePeakPerValue) {
    auto buffer = engine::AudioBuffer::create(1, 5, 48000);
    const float values[] = {0.5f, -0.25f, 0.0f, 1.0f, -1.0f};
    std::copy(std::begin(values), std::end(values), buffer->getChannelData(0));

    // Five frames are far fewer than the targets, so ds is 1 and the 256 readings of a peak hit
    // the same frame; the rms is then the absolute value, exact for these inputs.
    const auto cache = generateWaveformCache(*buffer, kWaveformPixelsPerLevel, 1280);
    EXPECT_EQ(cache->duration, 5.0 / 48000);
    EXPECT_EQ(cache->sampleRate, 48000);
    ASSERT_EQ(cache->levels.size(), 5u);
    for (int level : kWaveformLevels) {
        const WaveformLevel& peaks = cache->levels.at(level);
        ASSERT_EQ(peaks.size(), 5u);
        EXPECT_EQ(peaks[0], (WaveformPeak{0.5, 0, 0.5}));
        EXPECT_EQ(peaks[1], (WaveformPeak{0.25, -0.25, 0}));
        EXPECT_EQ(peaks[2], (WaveformPeak{0, 0, 0}));
        EXPECT_EQ(peaks[4], (WaveformPeak{1, -1, 0}));
    }
}

TEST(WaveformCache, UnevenSamplingOfShortRunsWeightsTheRms) {
    // ds = 3 < 32: positions floor(j × 3 / 256) visit offset 0 86 times,
    // offset 1 85 times and offset 2 85 times.
    const float x[] = {1.0f, 0.0f, 0.0f};
    const WaveformLevel level = buildWaveformLevel(x, 3, 1);
    ASSERT_EQ(level.size(), 1u);
    EXPECT_DOUBLE_EQ(level[0].rms, std::sqrt(86.0 / 256));
    expectLevelsMatch(level, referenceLevel(x, 3, 1));
}

TEST(WaveformCache, MidSizeBufferMatchesTheArithmetic) {
    // 20000 frames at window 1280: ds from 7 down to 4, so w = 256 everywhere.
    auto buffer = noiseBuffer(20000, 44100);
    const auto cache = generateWaveformCache(*buffer, kWaveformPixelsPerLevel, 1280);
    const float* x = buffer->getChannelData(0);
    expectLevelsMatch(cache->levels.at(1), referenceLevel(x, 20000, 2560));
    expectLevelsMatch(cache->levels.at(16), referenceLevel(x, 20000, 4096));
    EXPECT_EQ(cache->levels.at(1).size(), 20000u / 7);
}

TEST(WaveformCache, LongBufferMatchesTheArithmetic) {
    // 40 s at 48 kHz: ds = 750 and 468, so w = 8 × ds.
    const long long n = 48000LL * 40;
    auto buffer = noiseBuffer(n, 48000);
    const auto cache = generateWaveformCache(*buffer, kWaveformPixelsPerLevel, 1280);
    const float* x = buffer->getChannelData(0);

    expectLevelsMatch(cache->levels.at(1), referenceLevel(x, n, 2560));
    expectLevelsMatch(cache->levels.at(2), referenceLevel(x, n, 4096));
    EXPECT_EQ(cache->levels.at(1).size(), 2560u);  // n / 750
    EXPECT_EQ(cache->levels.at(8).size(), 4102u);  // n / 468: between target and twice it
    EXPECT_EQ(cache->levels.at(16), cache->levels.at(2));
}

TEST(WaveformCache, NoWindowWidthGivesEmptyLevels) {
    auto buffer = noiseBuffer(1000, 48000);
    // A width of 0 makes the target 0, which must not reach the division of frames by target; the
    // five keys still exist.
    const auto cache = generateWaveformCache(*buffer, kWaveformPixelsPerLevel, 0);
    ASSERT_EQ(cache->levels.size(), 5u);
    for (const auto& [key, peaks] : cache->levels) EXPECT_TRUE(peaks.empty()) << key;
}

TEST(WaveformLevelChoice, ZoomReadsOnlyLevelsThatExist) {
    const auto buffer = noiseBuffer(100000, 48000);
    const auto cache = generateWaveformCache(*buffer, kWaveformPixelsPerLevel, 300);
    // The zoom is rounded down and used if a level has that number, otherwise level 1 serves: 4.5
    // reads level 4, 7.5 becomes 7 and reads level 1. Addresses are compared because levels 8 and
    // 16 hold equal peaks at this width.
    const struct {
        double zoom;
        int level;
    } table[] = {{1, 1},   {1.5, 1}, {2, 2}, {2.5, 2}, {3, 1}, {3.5, 1}, {4, 4},
                 {4.5, 4}, {5, 1},   {7.5, 1}, {8, 8}, {8.5, 8}, {9, 1}, {10, 1}};
    for (const auto& row : table)
        EXPECT_EQ(&waveformLevelForZoom(*cache, row.zoom), &cache->levels.at(row.level)) << "zoom " << row.zoom;

    EXPECT_EQ(waveformLevelNumberForZoom(0.5), 1);
    EXPECT_EQ(waveformLevelNumberForZoom(16), 16);
    EXPECT_EQ(waveformLevelNumberForZoom(40), 16);
    EXPECT_EQ(waveformLevelName(16), "zoom16");
}

TEST(WaveformLevelChoice, CacheWithoutLevelsReadsAsEmpty) {
    WaveformCache cache;
    EXPECT_TRUE(waveformLevelForZoom(cache, 2).empty());
    cache.levels[1] = {{0.1, -0.1, 0.1}};
    EXPECT_EQ(waveformLevelForZoom(cache, 2).size(), 1u);  // no level 2: falls back
}
