#pragma once
// A shared set-up for the benchmarks that start or prepare a slice: a 3 s
// stereo sample at 48 kHz with one 1 s slice at position 0.

namespace norv::bench {

constexpr double kRate = 48000;

// Makes a running silent-device context the output context.
void useSilentOutput();

// Loads the sample and the slice. With `effectsOn` all four effects are on
// with the long reverb; otherwise the rack is bypassed. The processed-buffer
// cache starts cold.
void loadBusySlice(bool effectsOn = true);

// Stops the slice and empties the sample, slices, effects and cache.
void clearBusySlice();

}  // namespace norv::bench
