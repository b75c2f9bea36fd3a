/*
 * Turns sample values into onset times, and onset times into slices. The flux of the whole sample
 * is computed before any peak is picked, because the overall mean and the comparison with later
 * neighbours need windows beyond the current one. Peaks are then taken in ascending time, which
 * the spacing check and the slice builder both rely on. Nothing is kept between calls.
 */
#include "editor/spectral_onsets.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>

#include "editor/transient_detection.h"

namespace norv {

namespace {

constexpr std::size_t kWindow = 1024;
constexpr std::size_t kHop = 256;
constexpr int kPeakReach = 3;        // windows either side a peak must top
constexpr int kThresholdReach = 10;  // windows either side the mean is taken over
constexpr double kBandRatio = 1.26;     // a third of an octave
constexpr double kEnergyFloor = 1e-3;   // quieter bands count as this
constexpr double kMeanFactor = 1.5;
constexpr double kSensitivityScale = 2;

// In-place radix-2 transform of a power-of-two length.
void fft(std::vector<std::complex<float>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        // j counts in bit-reversed order, its carry running from the top bit down: for n = 8, i =
        // 1 meets j = 4 and i = 3 meets j = 6. Swapping only when i < j keeps a pair from being
        // swapped back.
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<float> step(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<float> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<float> u = x[i + k];
                const std::complex<float> v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// Bands of whole bins, each about a third of an octave wide above 100 Hz.
std::vector<std::size_t> bandEdges(double sampleRate) {
    // Bin 0, the constant offset, belongs to no band.
    std::vector<std::size_t> edges{1};
    const double binHz = sampleRate / kWindow;
    for (double hz = 100; hz < std::min(16000.0, sampleRate / 2); hz *= kBandRatio) {
        const auto bin = static_cast<std::size_t>(std::ceil(hz / binHz));
        // Edges must rise strictly, so that no band is empty and the flux never divides by zero
        // bins. At 44100 Hz a bin is about 43 Hz: 100 Hz gives edge 3, 126 Hz gives 3 again and is
        // skipped, 158.8 Hz gives 4.
        if (bin > edges.back()) edges.push_back(bin);
    }
    if (kWindow / 2 > edges.back()) edges.push_back(kWindow / 2);
    return edges;
}

// The flux of every window, the window m centred on frame m × kHop: the
// growth of each band's log energy, summed.
std::vector<double> spectralFlux(const float* values, std::size_t n, double sampleRate) {
    std::vector<float> hann(kWindow);
    for (std::size_t i = 0; i < kWindow; ++i)
        hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kWindow));
    const std::vector<std::size_t> edges = bandEdges(sampleRate);
    const std::size_t windows = n / kHop + 1;
    std::vector<double> flux(windows, 0);
    std::vector<std::complex<float>> spectrum(kWindow);
    std::vector<double> previous(edges.size() - 1, 0), current(edges.size() - 1);
    for (std::size_t m = 0; m < windows; ++m) {
        // Signed, because the first windows start before the sample: window 0 at frame -512,
        // window 1 at -256. Frames outside the sample are read as zeros.
        const long long first = static_cast<long long>(m * kHop) - static_cast<long long>(kWindow / 2);
        for (std::size_t i = 0; i < kWindow; ++i) {
            const long long at = first + static_cast<long long>(i);
            spectrum[i] = at >= 0 && at < static_cast<long long>(n) ? values[at] * hann[i] : 0.0f;
        }
        fft(spectrum);
        double sum = 0;
        for (std::size_t b = 0; b + 1 < edges.size(); ++b) {
            double energy = 0;
            for (std::size_t k = edges[b]; k < edges[b + 1]; ++k) energy += std::norm(spectrum[k]);
            // The floor keeps the logarithm finite for a silent band and damps changes among very
            // quiet ones.
            current[b] = std::log(kEnergyFloor + energy / static_cast<double>(edges[b + 1] - edges[b]));
            // Only growth counts, so a band dying away cannot cancel an attack in another.
            sum += std::max(0.0, current[b] - previous[b]);
        }
        // Window 0 has nothing before it but the initial zeros, so its sum is no growth; it only
        // gives window 1 something to compare with.
        flux[m] = m == 0 ? 0 : sum;
        std::swap(previous, current);
    }
    return flux;
}

}  // namespace

std::vector<double> findSpectralOnsets(const float* values, std::size_t n, double sampleRate, double sensitivity) {
    std::vector<double> onsets;
    // The length check also keeps the unsigned subtraction for `last` from wrapping; the negated
    // comparison turns away a NaN rate too.
    if (n < kWindow || !(sampleRate > 0)) return onsets;
    const std::vector<double> flux = spectralFlux(values, n, sampleRate);
    double overall = 0;
    for (double f : flux) overall += f;
    overall /= static_cast<double>(flux.size());
    if (!(overall > 0)) return onsets;
    // With an overall mean of 2 and sensitivity 0.5, delta is 2 × 2 × 0.5 = 2. At sensitivity 1 it
    // is 0 and only the local mean decides.
    const double delta = overall * kSensitivityScale * (1 - std::clamp(sensitivity, 0.0, 1.0));
    const int count = static_cast<int>(flux.size());
    // Windows whose right half reaches past the end see no new sound there.
    const int last = static_cast<int>((n - kWindow / 2) / kHop);
    for (int m = 1; m <= last; ++m) {
        bool peak = flux[m] > 0;
        for (int d = -kPeakReach; peak && d <= kPeakReach; ++d) {
            const int o = m + d;
            // Among equal neighbours the earliest wins: a later equal value is allowed, an earlier
            // one is not, so a plateau gives one peak.
            if (d != 0 && o >= 0 && o < count && (d < 0 ? flux[o] >= flux[m] : flux[o] > flux[m])) peak = false;
        }
        if (!peak) continue;
        double mean = 0;
        int taken = 0;
        // The range is cut at both ends of the data and includes window m itself, so `taken` is at
        // least 1.
        for (int o = std::max(0, m - kThresholdReach); o <= std::min(count - 1, m + kThresholdReach); ++o, ++taken)
            mean += flux[o];
        mean /= taken;
        // With a local mean of 2 and a delta of 2, the flux must exceed 1.5 × 2 + 2 = 5.
        if (flux[m] <= kMeanFactor * mean + delta) continue;
        // A window centred on m × kHop sees an onset best a little before it reaches the centre.
        const double t = (static_cast<double>(m * kHop) + kHop / 2.0) / sampleRate;
        // Measured from the last onset kept, so of two close peaks the earlier stays even if the
        // later is stronger.
        if (!onsets.empty() && t - onsets.back() < kMinimumRegionSeconds) continue;
        onsets.push_back(t);
    }
    return onsets;
}

std::vector<SliceRef> slicesFromOnsets(const std::vector<double>& onsets, double duration) {
    std::vector<SliceRef> slices;
    for (std::size_t k = 0; k < onsets.size(); ++k) {
        auto slice = std::make_shared<Slice>();
        slice->start = onsets[k];
        // Onsets 0.5 and 1.2 with duration 3 give slices 0.5 to 1.2 and 1.2 to 3; what precedes
        // the first onset is in no slice.
        slice->end = k + 1 < onsets.size() ? onsets[k + 1] : duration;
        slices.push_back(std::move(slice));
    }
    return slices;
}

}  // namespace norv
