#pragma once
// The four effect stages. Each works on a complete list of samples in double
// precision (the compressor needs the level of the whole list before it can
// produce anything) and ends with the same blend of its input x and its
// processed signal y, sample by sample:
//     out = x * (1 - mix/100) + y * (mix/100)
// Nothing clips: values outside -1..1 pass on. The list forms return a new list
// of the same length; the in-place forms are what the chain runs.
#include <cmath>
#include <span>
#include <string>

#include "model/effects_settings.h"
#include <vector>

namespace norv {

// One gain for the whole list that pulls its RMS towards 0.3: at ratio 8 the
// processed signal has an RMS of exactly 0.3. A ratio of 1 or less returns the
// input as it is (no blend); an empty or silent list gets a gain of 1.
std::vector<double> applyCompressor(std::span<const double> data, double ratio, double mix);
// tanh saturation after an input gain from 1 (drive 0) to 11 (drive 100).
std::vector<double> applyOverdrive(std::span<const double> data, double drive, double mix);
// Quantisation to steps of 1 / 2^bits, halves rounded towards +infinity.
std::vector<double> applyDecimator(std::span<const double> data, double bits, double mix);
// Echoes of the input without feedback: the short mode gives 3 echoes 25 ms apart
// with gains 0.25^k, the long mode 12 echoes 80 ms apart with gains 0.65^k; the
// delay is floor(seconds * sampleRate) frames. Echoes past the last frame are
// dropped. A wet signal whose peak exceeds 1 is scaled to a peak of exactly 1
// before the blend.
std::vector<double> applyReverb(std::span<const double> data, ReverbMode mode, double mix,
                                double sampleRate);

void applyCompressorInPlace(std::span<double> data, double ratio, double mix);
void applyOverdriveInPlace(std::span<double> data, double drive, double mix);
void applyDecimatorInPlace(std::span<double> data, double bits, double mix);
void applyReverbInPlace(std::span<double> data, ReverbMode mode, double mix, double sampleRate);

// v rounded to the nearest whole number, halves towards +infinity (2.5 -> 3,
// -2.5 -> -2), without the error of floor(v + 0.5) just below a half. Inline
// and without a branch that depends on the data below 2^51, where adding and
// taking away 1.5 x 2^52 rounds v to a whole number exactly, halves to even;
// a half that went down then goes up (v - nearest is exact).
inline double roundHalfUp(double v) {
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 * 2^52
    constexpr double kExactBelow = 2251799813685248.0;     // 2^51
    if (!(std::fabs(v) < kExactBelow)) {
        const double down = std::floor(v);  // whole already, or not a number
        return v - down >= 0.5 ? down + 1 : down;
    }
    const double nearest = (v + kRoundingShift) - kRoundingShift;
    return nearest + (v - nearest == 0.5 ? 1.0 : 0.0);
}

}  // namespace norv
