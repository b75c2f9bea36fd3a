#pragma once
// The peak cache of a sample: five detail levels of peaks, built once per
// sample, from which every waveform redraw reads instead of scanning audio.
#include <memory>

#include "model/waveform_peaks.h"

namespace norv::engine {
class AudioBuffer;
}

namespace norv {

// The value every caller passes as pixelsPerLevel.
constexpr int kWaveformPixelsPerLevel = 2;
// No level holds a target of more peaks than this.
constexpr long long kWaveformMaxTarget = 4096;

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

// The level a redraw at this zoom asks for: the smaller of 16 and
// max(1, floor(zoom)). Only the levels that exist are usable, so zoom 3 has no
// level 3 and falls back to level 1 (see waveformLevelForZoom).
int waveformLevelNumberForZoom(double zoom);

// The level a redraw reads: the one waveformLevelNumberForZoom names, or level
// 1 when the cache has none under that number; an empty level when neither exists.
const WaveformLevel& waveformLevelForZoom(const WaveformCache& cache, double zoom);

}  // namespace norv
