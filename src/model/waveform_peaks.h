#pragma once
// The peak cache of a sample: five detail levels of peaks, built once per
// sample, from which every waveform redraw reads instead of scanning audio.
#include <map>
#include <string>

#include <vector>

namespace norv {

struct WaveformPeak {
    double rms = 0;
    double min = 0;  // never above 0
    double max = 0;  // never below 0

    bool operator==(const WaveformPeak&) const = default;
};

using WaveformLevel = std::vector<WaveformPeak>;

// Detail levels, in build order.
inline constexpr int kWaveformLevels[] = {1, 2, 4, 8, 16};

struct WaveformCache {
    double duration = 0;    // seconds, of the sample the cache was built from
    double sampleRate = 0;  // Hz
    std::map<int, WaveformLevel> levels;  // detail level (1, 2, 4, 8, 16) -> peaks

    bool operator==(const WaveformCache&) const = default;
};

// The name a level is stored under in a project: "zoom" followed by the level.
std::string waveformLevelName(int level);

}  // namespace norv
