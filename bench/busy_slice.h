#pragma once
// A shared set-up for the benchmarks that start or prepare a slice: a stereo
// sample at 48 kHz with one slice at position 0, 1 s long unless asked
// otherwise, with a second of sample around it.

namespace norv::bench {

constexpr double kRate = 48000;

// Makes a running silent-device context the output context.
void useSilentOutput();

// Loads the sample and the slice. With `effectsOn` all four effects are on
// with the long reverb; otherwise the rack is bypassed. The processed-buffer
// cache starts cold.
void loadBusySlice(bool effectsOn = true, double sliceSeconds = 1);

// Stops the slice and empties the sample, slices, effects and cache.
void clearBusySlice();

}  // namespace norv::bench
