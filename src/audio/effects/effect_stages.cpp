/*
 * Computes the effect stages on samples held as doubles. Compressor, overdrive and decimator come
 * down to a function of one sample, mixed with the dry value in a single pass; the reverb needs
 * earlier samples too, so it builds a separate wet signal and blends that in. Measuring
 * (compressorGain, largestMagnitude) is kept apart from applying, so work done in blocks can
 * measure the whole list first. The functions that return a vector run the in-place ones on a
 * copy.
 */
#include "audio/effects/effect_stages.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "audio/effects/inline_tanh.h"
#include "audio/effects/scratch.h"

namespace norv {

namespace {

// out = x * (1 - mix/100) + y * (mix/100), with y = wet(w) for the wet sample w.
template <typename Wet>
void blendWithDry(std::span<const double> dry, std::span<const double> wetSignal, std::span<double> data, double mix,
                  Wet wet) {
    const double dryGain = 1 - mix / 100;
    const double wetGain = mix / 100;
    // data may be the same memory as dry or wetSignal: position i is read before it is written,
    // and no other position is touched. A mix of 25 gives 0.75 dry and 0.25 wet.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = dry[i] * dryGain + wet(wetSignal[i]) * wetGain;
}

// Stages whose processed sample depends on the input sample alone blend in
// one pass without a copy.
template <typename Shape>
void shapeAndBlend(std::span<double> data, double mix, Shape shape) {
    const double dryGain = 1 - mix / 100;
    const double wetGain = mix / 100;
    for (double& x : data) x = x * dryGain + shape(x) * wetGain;
}

// target[i] += source[i] * gain. Four independent lanes per step let the
// compiler pair them into vector instructions; the sum per sample is unchanged.
void addScaled(double* __restrict target, const double* __restrict source, std::size_t count, double gain) {
    // __restrict promises that target and source do not overlap, so the dry signal must never
    // share memory with the wet one here.
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        target[i] += source[i] * gain;
        target[i + 1] += source[i + 1] * gain;
        target[i + 2] += source[i + 2] * gain;
        target[i + 3] += source[i + 3] * gain;
    }
    // The up to three samples left over: a count of 10 takes two steps of four, then 8 and 9 here.
    for (; i < count; ++i) target[i] += source[i] * gain;
}

// Echo k comes k * delaySeconds after the sound, at a gain of decay to the power k.
struct EchoPattern {
    double delaySeconds;
    double decay;
    int echoes;
};

// Short ends with its third echo at 0.075 s and a gain of about 0.016; any other mode ends with
// its twelfth at 0.96 s and about 0.006.
EchoPattern echoPattern(ReverbMode mode) {
    if (mode == ReverbMode::Short) return {0.025, 0.25, 3};
    return {0.08, 0.65, 12};
}

std::vector<double> processedCopy(std::span<const double> data, auto&& process) {
    std::vector<double> out(data.begin(), data.end());
    process(std::span<double>(out));
    return out;
}

}  // namespace

double largestMagnitude(std::span<const double> data) {
    // Unlike a sum, a maximum does not depend on grouping, so four lanes give the same result as
    // one. Empty data gives 0.
    double lane[4] = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= data.size(); i += 4)
        for (int k = 0; k < 4; ++k) lane[k] = std::max(lane[k], std::abs(data[i + k]));
    for (; i < data.size(); ++i) lane[0] = std::max(lane[0], std::abs(data[i]));
    return std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
}

// One gain for the whole list, pulling its RMS level towards 0.3. Ratio 1 gives strength 0 and a
// gain of 1, ratio 8 the full correction. At ratio 4.5 and a level of 0.1, strength is 0.5, the
// full gain 3, and the result 1 + 0.5 * 2 = 2.
double compressorGain(double sumOfSquares, std::size_t length, double ratio) {
    const double strength = (ratio - 1) / 7;
    // An empty or silent list has level 0 and skips both divisions by zero; its gain is 1.
    const double rms = length == 0 ? 0 : std::sqrt(sumOfSquares / static_cast<double>(length));
    const double gain = rms > 0 ? 0.3 / rms : 1;
    return 1 + strength * (gain - 1);
}

void applyCompressorGainInPlace(std::span<double> data, double gain, double mix) {
    shapeAndBlend(data, mix, [gain](double x) { return x * gain; });
}

void applyCompressorInPlace(std::span<double> data, double ratio, double mix) {
    if (ratio <= 1) return;
    double sumOfSquares = 0;
    for (double x : data) sumOfSquares += x * x;
    applyCompressorGainInPlace(data, compressorGain(sumOfSquares, data.size(), ratio), mix);
}

void applyOverdriveInPlace(std::span<double> data, double drive, double mix) {
    // Drive 0, 50 and 100 give input gains of 1, 6 and 11.
    const double inputGain = 1 + (drive / 100) * 10;
    shapeAndBlend(data, mix, [inputGain](double x) { return inlineTanh(inputGain * x); });
}

void applyDecimatorInPlace(std::span<double> data, double bits, double mix) {
    // With 3 bits there are 8 steps per unit: 0.3 becomes 2.4, rounds to 2 and comes out as 0.25.
    const double levels = std::pow(2.0, bits);
    // Dividing by a power of two is multiplying by its inverse, exactly.
    if (bits == std::floor(bits) && std::fabs(bits) < 1000) {
        const double step = 1 / levels;
        shapeAndBlend(data, mix, [levels, step](double x) { return roundHalfUp(x * levels) * step; });
    } else {
        // With fractional bits, levels is no power of two and its inverse would be rounded, so
        // this case really divides.
        shapeAndBlend(data, mix, [levels](double x) { return roundHalfUp(x * levels) / levels; });
    }
}

ReverbEchoes::ReverbEchoes(ReverbMode mode, double sampleRate) {
    const EchoPattern pattern = echoPattern(mode);
    // Rounded down to whole samples: Short at 44100 Hz is 1102.5, so 1102.
    delay_ = static_cast<std::size_t>(std::floor(pattern.delaySeconds * sampleRate));
    for (int k = 1; k <= pattern.echoes; ++k) gains_.push_back(std::pow(pattern.decay, k));
}

// Gives the part of the whole wet signal that starts at `from`, the same whatever the block size,
// as each sample adds its echoes in the same order. dry must start at the beginning of the sound
// and reach at least to the end of the block.
void ReverbEchoes::wetSignal(std::span<const double> dry, std::size_t from, std::span<double> wet) const {
    const std::size_t end = from + wet.size();
    std::copy(dry.begin() + static_cast<std::ptrdiff_t>(from), dry.begin() + static_cast<std::ptrdiff_t>(end),
              wet.begin());
    for (std::size_t k = 0; k < gains_.size(); ++k) {
        const std::size_t offset = delay_ * (k + 1);
        if (offset >= dry.size()) break;  // this echo and the later ones fall past the end
        // With a delay of 1102, the second echo starts at 2204. In a block from 2000 to 2512 it
        // adds 308 samples, from dry[0] on, at wet[204].
        const std::size_t first = std::max(from, offset);
        if (first >= end) continue;
        addScaled(wet.data() + (first - from), dry.data() + (first - offset), end - first, gains_[k]);
    }
}

void blendReverb(std::span<const double> dry, std::span<const double> wet, double peak, double mix,
                 std::span<double> data) {
    // The peak must be that of the whole wet signal; one taken per block would make the level jump
    // between blocks. Quieter signals are not raised.
    if (peak > 1) {
        // Scaled to a peak of 1 on the way into the blend, in one pass.
        blendWithDry(dry, wet, data, mix, [peak](double w) { return w / peak; });
    } else {
        blendWithDry(dry, wet, data, mix, [](double w) { return w; });
    }
}

void applyReverbInPlace(std::span<double> data, ReverbMode mode, double mix, double sampleRate) {
    // The dry input is kept aside while data becomes the wet signal. Reused
    // between calls: the chain runs at every slice start.
    thread_local std::vector<double> dry;
    dry.assign(data.begin(), data.end());
    ReverbEchoes(mode, sampleRate).wetSignal(dry, 0, data);
    // The peak is taken before the call starts overwriting data, which is both the wet input and
    // the output.
    blendReverb(dry, data, largestMagnitude(data), mix, data);
    releaseIfLarge(dry);
}

std::vector<double> applyCompressor(std::span<const double> data, double ratio, double mix) {
    return processedCopy(data, [&](std::span<double> d) { applyCompressorInPlace(d, ratio, mix); });
}

std::vector<double> applyOverdrive(std::span<const double> data, double drive, double mix) {
    return processedCopy(data, [&](std::span<double> d) { applyOverdriveInPlace(d, drive, mix); });
}

std::vector<double> applyDecimator(std::span<const double> data, double bits, double mix) {
    return processedCopy(data, [&](std::span<double> d) { applyDecimatorInPlace(d, bits, mix); });
}

// The result is as long as the input, so echoes that would ring on past the end are cut off.
std::vector<double> applyReverb(std::span<const double> data, ReverbMode mode, double mix,
                                double sampleRate) {
    return processedCopy(data, [&](std::span<double> d) { applyReverbInPlace(d, mode, mix, sampleRate); });
}

}  // namespace norv
