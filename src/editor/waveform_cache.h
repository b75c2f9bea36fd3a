#pragma once
// The peak cache of a sample: five detail levels of peaks, built once per
// sample, from which every waveform redraw reads instead of scanning audio.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norv::engine {
class AudioBuffer;
}

namespace norv {

struct WaveformPeak {
    double rms = 0;
    double min = 0;  // never above 0
    double max = 0;  // never below 0

    bool operator==(const WaveformPeak&) const = default;
};

using WaveformLevel = std::vector<WaveformPeak>;

struct WaveformCache {
    double duration = 0;    // seconds, of the sample the cache was built from
    double sampleRate = 0;  // Hz
    // "zoom1", "zoom2", "zoom4", "zoom8", "zoom16"
    std::map<std::string, WaveformLevel> levels;
};

// The value every caller passes as pixelsPerLevel.
constexpr int kWaveformPixelsPerLevel = 2;
// Detail levels, in build order.
inline constexpr int kWaveformLevels[] = {1, 2, 4, 8, 16};
// No level holds a target of more peaks than this.
constexpr long long kWaveformMaxTarget = 4096;

std::string waveformLevelKey(int level);  // "zoom" followed by the level

// Number of peaks a level aims at: the smaller of 4096 and
// floor(windowWidth × pixelsPerLevel × level).
long long waveformLevelTarget(double windowWidth, int pixelsPerLevel, int level);

// Peaks of one level from n values: each peak covers ds = max(1, floor(n /
// target)) values and there are floor(n / ds) peaks; a peak samples
// w = max(256, 8 × ds) positions floor(i × ds + j × ds / w) of its values.
WaveformLevel buildWaveformLevel(const float* values, long long n, long long target);

// Builds the cache from channel 0. windowWidth is the width of the
// application window's content area in layout pixels at the moment of building.
std::shared_ptr<WaveformCache> generateWaveformCache(const engine::AudioBuffer& audioBuffer,
                                                     int pixelsPerLevel, double windowWidth);

// Key of the level a redraw at this zoom reads: "zoom" followed by the smaller
// of 16 and max(1, floor(zoom)). Only the levels that exist are usable, so
// zoom 3 has no "zoom3" and falls back to "zoom1" (see waveformLevelForZoom).
std::string waveformLevelKeyForZoom(double zoom);

// The level a redraw reads: the one under waveformLevelKeyForZoom, or "zoom1"
// when the cache has none under that key; an empty level when neither exists.
const WaveformLevel& waveformLevelForZoom(const WaveformCache& cache, double zoom);

}  // namespace norv
