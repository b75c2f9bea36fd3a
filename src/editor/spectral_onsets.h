#pragma once
// The "Spectral" detector: onsets where the spectrum grows (spectral flux of
// log-compressed magnitudes, 1024-frame Hann windows every 256 frames), a
// peak counting when it is the largest within ±3 windows and rises above an
// adaptive threshold (the mean flux around it, raised by the sensitivity), at
// least 0.2 s after the previous onset. Each onset starts a slice that ends at
// the next onset or at the sample's end. Plain computation: no state record.
#include <cstddef>
#include <vector>

#include "model/slice.h"

namespace norv {

// Onset times in seconds, ascending. Sensitivity as the slider gives it
// (0.1 to 1): higher finds softer onsets.
std::vector<double> findSpectralOnsets(const float* values, std::size_t n, double sampleRate, double sensitivity);

// Slices (with the creation values) from each onset to the next, the last to
// `n / sampleRate`.
std::vector<SliceRef> slicesFromOnsets(const std::vector<double>& onsets, double duration);

}  // namespace norv
