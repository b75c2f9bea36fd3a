#include "audio/waveform_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/engine/audio_buffer.h"

namespace norv {

namespace {

// Minimum, maximum (both including 0) and sum of squares of a run of values.
struct RunStats {
    float min = 0;
    float max = 0;
    double sumOfSquares = 0;

    void add(const RunStats& other) {
        min = std::min(min, other.min);
        max = std::max(max, other.max);
        sumOfSquares += other.sumOfSquares;
    }
};

using Floats = float __attribute__((vector_size(16)));
using FloatPair = float __attribute__((vector_size(8)));
using Doubles = double __attribute__((vector_size(16)));

// Two values from memory, widened to double.
Doubles widened(const float* values) {
    FloatPair pair;
    std::memcpy(&pair, values, sizeof pair);
    return __builtin_convertvector(pair, Doubles);
}

RunStats statsOf(const float* values, long long count) {
    // Vector lanes, and four independent sums, keep the loop from waiting on
    // one long chain of additions; the squares are summed in double.
    Floats lo{}, hi{};
    Doubles sum0{}, sum1{}, sum2{}, sum3{};
    long long k = 0;
    for (; k + 8 <= count; k += 8) {
        Floats a, b;
        std::memcpy(&a, values + k, sizeof a);
        std::memcpy(&b, values + k + 4, sizeof b);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
        lo = b < lo ? b : lo;
        hi = b > hi ? b : hi;
        const Doubles v0 = widened(values + k), v1 = widened(values + k + 2);
        const Doubles v2 = widened(values + k + 4), v3 = widened(values + k + 6);
        sum0 += v0 * v0;
        sum1 += v1 * v1;
        sum2 += v2 * v2;
        sum3 += v3 * v3;
    }
    RunStats stats;
    for (int lane = 0; lane < 4; ++lane) {
        stats.min = std::min(stats.min, lo[lane]);
        stats.max = std::max(stats.max, hi[lane]);
    }
    const Doubles total = (sum0 + sum1) + (sum2 + sum3);
    stats.sumOfSquares = total[0] + total[1];
    for (; k < count; ++k) {
        const float v = values[k];
        stats.min = std::min(stats.min, v);
        stats.max = std::max(stats.max, v);
        stats.sumOfSquares += static_cast<double>(v) * v;
    }
    return stats;
}

// How a level divides the n values: peaks of ds values each, each peak
// sampling w positions of its run.
struct LevelShape {
    long long ds = 0;
    long long peakCount = 0;
    long long w = 0;

    LevelShape(long long n, long long target)
        : ds(std::max(1LL, n / target)), peakCount(n / ds), w(std::max(256LL, ds * 8)) {}

    // Every value of a run is sampled exactly 8 times: plain run statistics.
    bool evenlySampled() const { return w == ds * 8; }
};

// Short runs (ds < 32): position j samples offset floor(j × ds / w), so
// offsets are sampled unevenly; each is weighted by how often it is sampled.
WaveformLevel unevenlySampledLevel(const float* values, const LevelShape& shape) {
    const long long ds = shape.ds;
    const long long w = shape.w;
    std::vector<double> timesSampled(static_cast<std::size_t>(ds), 0.0);
    for (long long j = 0; j < w; ++j) timesSampled[(j * ds) / w] += 1;
    WaveformLevel level(static_cast<std::size_t>(shape.peakCount));
    for (long long i = 0; i < shape.peakCount; ++i) {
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

// Evenly sampled levels, built in one sweep over the values: the sweep stops
// at every run boundary of any level and adds the statistics of the stretch
// since the previous stop to the open peak of each level.
std::vector<WaveformLevel> evenlySampledLevels(const float* values, const std::vector<long long>& runLengths,
                                               long long n) {
    struct Open {
        long long ds;
        long long end;  // of the level's last whole run
        long long boundary = 0;
        RunStats stats;
        WaveformLevel peaks;
    };
    std::vector<Open> levels;
    long long end = 0;
    for (long long ds : runLengths) {
        levels.push_back({ds, n / ds * ds, ds, {}, {}});
        levels.back().peaks.reserve(static_cast<std::size_t>(n / ds));
        end = std::max(end, levels.back().end);
    }
    for (long long position = 0; position < end;) {
        long long stop = end;
        for (const Open& level : levels)
            if (level.boundary <= level.end) stop = std::min(stop, level.boundary);
        const RunStats stretch = statsOf(values + position, stop - position);
        for (Open& level : levels) {
            if (level.boundary > level.end) continue;
            level.stats.add(stretch);
            if (level.boundary != stop) continue;
            level.peaks.push_back({std::sqrt(level.stats.sumOfSquares / level.ds), level.stats.min, level.stats.max});
            level.stats = {};
            level.boundary += level.ds;
        }
        position = stop;
    }
    std::vector<WaveformLevel> built;
    for (Open& level : levels) built.push_back(std::move(level.peaks));
    return built;
}

}  // namespace

long long waveformLevelTarget(double windowWidth, int pixelsPerLevel, int level) {
    const double wanted = std::floor(windowWidth * pixelsPerLevel * level);
    return wanted > 0 ? static_cast<long long>(std::min<double>(kWaveformMaxTarget, wanted)) : 0;
}

WaveformLevel buildWaveformLevel(const float* values, long long n, long long target) {
    // A target of 0 (no window width) divides n by zero: no peaks at all.
    if (n <= 0 || target <= 0) return {};
    const LevelShape shape(n, target);
    if (!shape.evenlySampled()) return unevenlySampledLevel(values, shape);
    return std::move(evenlySampledLevels(values, {shape.ds}, n).front());
}

std::shared_ptr<WaveformCache> generateWaveformCache(const engine::AudioBuffer& audioBuffer,
                                                     int pixelsPerLevel, double windowWidth) {
    auto cache = std::make_shared<WaveformCache>();
    cache->duration = audioBuffer.duration();
    cache->sampleRate = audioBuffer.sampleRate();
    const float* values = audioBuffer.getChannelData(0);
    const auto n = static_cast<long long>(audioBuffer.length());

    // Levels with the same target hold the same peaks: each target is built
    // once, and the evenly sampled ones together in one sweep.
    std::map<long long, WaveformLevel> byTarget;
    std::vector<long long> sweptTargets, sweptRunLengths;
    for (int level : kWaveformLevels) {
        const long long target = waveformLevelTarget(windowWidth, pixelsPerLevel, level);
        if (byTarget.count(target)) continue;
        byTarget[target];
        if (n <= 0 || target <= 0) continue;
        const LevelShape shape(n, target);
        if (!shape.evenlySampled()) {
            byTarget[target] = unevenlySampledLevel(values, shape);
        } else {
            sweptTargets.push_back(target);
            sweptRunLengths.push_back(shape.ds);
        }
    }
    std::vector<WaveformLevel> swept = evenlySampledLevels(values, sweptRunLengths, n);
    for (std::size_t k = 0; k < swept.size(); ++k) byTarget[sweptTargets[k]] = std::move(swept[k]);

    for (int level : kWaveformLevels)
        cache->levels[level] = byTarget[waveformLevelTarget(windowWidth, pixelsPerLevel, level)];
    return cache;
}

int waveformLevelNumberForZoom(double zoom) {
    const double whole = std::max(1.0, std::floor(zoom));
    return static_cast<int>(std::min(whole, 16.0));
}

const WaveformLevel& waveformLevelForZoom(const WaveformCache& cache, double zoom) {
    static const WaveformLevel none;
    if (auto it = cache.levels.find(waveformLevelNumberForZoom(zoom)); it != cache.levels.end()) return it->second;
    if (auto it = cache.levels.find(1); it != cache.levels.end()) return it->second;
    return none;
}

}  // namespace norv
