#include "editor/waveform_cache.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/audio_buffer.h"

namespace norv {

namespace {

// Minimum, maximum (both including 0) and sum of squares of a run of values.
struct RunStats {
    float min = 0;
    float max = 0;
    double sumOfSquares = 0;
};

RunStats statsOf(const float* values, long long count) {
    // Independent lanes keep the loop free of one long dependency chain and
    // let the compiler use vector instructions.
    constexpr int kLanes = 8;
    float mins[kLanes] = {}, maxs[kLanes] = {};
    double sums[kLanes] = {};
    long long k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        for (int lane = 0; lane < kLanes; ++lane) {
            const float v = values[k + lane];
            mins[lane] = std::min(mins[lane], v);
            maxs[lane] = std::max(maxs[lane], v);
            sums[lane] += static_cast<double>(v) * v;
        }
    }
    for (; k < count; ++k) {
        const float v = values[k];
        mins[0] = std::min(mins[0], v);
        maxs[0] = std::max(maxs[0], v);
        sums[0] += static_cast<double>(v) * v;
    }
    RunStats stats;
    for (int lane = 0; lane < kLanes; ++lane) {
        stats.min = std::min(stats.min, mins[lane]);
        stats.max = std::max(stats.max, maxs[lane]);
        stats.sumOfSquares += sums[lane];
    }
    return stats;
}

}  // namespace

std::string waveformLevelKey(int level) { return "zoom" + std::to_string(level); }

long long waveformLevelTarget(double windowWidth, int pixelsPerLevel, int level) {
    const double wanted = std::floor(windowWidth * pixelsPerLevel * level);
    return wanted > 0 ? static_cast<long long>(std::min<double>(kWaveformMaxTarget, wanted)) : 0;
}

WaveformLevel buildWaveformLevel(const float* values, long long n, long long target) {
    // A target of 0 (no window width) divides n by zero: no peaks at all.
    if (n <= 0 || target <= 0) return {};
    const long long ds = std::max(1LL, n / target);
    const long long peakCount = n / ds;
    const long long w = std::max(256LL, ds * 8);

    WaveformLevel level(static_cast<std::size_t>(peakCount));
    if (w == ds * 8) {
        // Every value of the run is sampled exactly 8 times: plain run statistics.
        for (long long i = 0; i < peakCount; ++i) {
            const RunStats s = statsOf(values + i * ds, ds);
            level[i] = {std::sqrt(s.sumOfSquares / ds), s.min, s.max};
        }
        return level;
    }

    // Short runs (ds < 32): position j samples offset floor(j × ds / w), so
    // offsets are sampled unevenly; weight each by how often it is sampled.
    std::vector<double> timesSampled(static_cast<std::size_t>(ds), 0.0);
    for (long long j = 0; j < w; ++j) timesSampled[(j * ds) / w] += 1;
    for (long long i = 0; i < peakCount; ++i) {
        const float* run = values + i * ds;
        double sumOfSquares = 0;
        float lo = 0, hi = 0;
        for (long long m = 0; m < ds; ++m) {
            const float v = run[m];
            sumOfSquares += timesSampled[m] * v * v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        level[i] = {std::sqrt(sumOfSquares / w), lo, hi};
    }
    return level;
}

std::shared_ptr<WaveformCache> generateWaveformCache(const engine::AudioBuffer& audioBuffer,
                                                     int pixelsPerLevel, double windowWidth) {
    auto cache = std::make_shared<WaveformCache>();
    cache->duration = audioBuffer.duration();
    cache->sampleRate = audioBuffer.sampleRate();
    const float* values = audioBuffer.getChannelData(0);
    const auto n = static_cast<long long>(audioBuffer.length());

    // Levels with the same target hold the same peaks; build each target once.
    std::map<long long, const WaveformLevel*> builtForTarget;
    for (int level : kWaveformLevels) {
        const long long target = waveformLevelTarget(windowWidth, pixelsPerLevel, level);
        WaveformLevel& peaks = cache->levels[waveformLevelKey(level)];
        if (auto built = builtForTarget.find(target); built != builtForTarget.end())
            peaks = *built->second;
        else
            peaks = buildWaveformLevel(values, n, target);
        builtForTarget.emplace(target, &peaks);
    }
    return cache;
}

std::string waveformLevelKeyForZoom(double zoom) {
    const double whole = std::max(1.0, std::floor(zoom));
    return waveformLevelKey(static_cast<int>(std::min(whole, 16.0)));
}

const WaveformLevel& waveformLevelForZoom(const WaveformCache& cache, double zoom) {
    static const WaveformLevel none;
    if (auto it = cache.levels.find(waveformLevelKeyForZoom(zoom)); it != cache.levels.end()) return it->second;
    if (auto it = cache.levels.find(waveformLevelKey(1)); it != cache.levels.end()) return it->second;
    return none;
}

}  // namespace norv
