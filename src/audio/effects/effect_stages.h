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

#include <cstddef>
#include <vector>

#include "model/effects_settings.h"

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
// The compressor in two steps, for a list taken a block at a time: the gain
// its processed signal is its input times, from the sum of the squares of the
// whole input (added first to last) and its length; then that gain and the
// blend over a block. (Only for a ratio above 1.)
double compressorGain(double sumOfSquares, std::size_t length, double ratio);
void applyCompressorGainInPlace(std::span<double> data, double gain, double mix);
void applyOverdriveInPlace(std::span<double> data, double drive, double mix);
void applyDecimatorInPlace(std::span<double> data, double bits, double mix);
void applyReverbInPlace(std::span<double> data, ReverbMode mode, double mix, double sampleRate);

// The reverb in steps, for a list taken a block at a time: the wet signal of
// frames [from, from + wet.size()) of `dry` (the whole input), then the blend
// of a block once the peak of the whole wet signal is known.
class ReverbEchoes {
public:
    ReverbEchoes(ReverbMode mode, double sampleRate);
    // How far back the wet signal reaches into the input, in frames.
    std::size_t reach() const { return delay_ * gains_.size(); }
    void wetSignal(std::span<const double> dry, std::size_t from, std::span<double> wet) const;

private:
    std::size_t delay_;
    std::vector<double> gains_;  // of the first, second ... echo
};
// data = dry * (1 - mix/100) + wet' * (mix/100), wet' = wet scaled to a peak
// of 1 when its peak (of the whole wet signal) exceeds 1.
void blendReverb(std::span<const double> dry, std::span<const double> wet, double peak, double mix,
                 std::span<double> data);
// The largest |w| (NaNs passed over).
double largestMagnitude(std::span<const double> data);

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
