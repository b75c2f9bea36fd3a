#include "audio/engine/nodes/partitioned_convolver.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

namespace norv::engine {
namespace {

// Partition sizes grow by this factor from one level to the next, up to a cap.
constexpr std::size_t kGrowth = 4;
constexpr std::size_t kLargestPartition = 8192;
// Cost of one forward plus one inverse FFT of 2P points per output frame,
// counted in complex multiply-adds per frame (one per partition), per log2(2P).
constexpr double kFftPairCostPerLog2 = 0.6;
// Spectrum arrays are padded to this many floats, so each one starts on a
// 64-byte boundary and the multiply-add runs on whole vectors.
constexpr std::size_t kFloatsPerLine = 16;

std::size_t roundUp(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

// Zeroed floats on a 64-byte boundary: whole cache lines, and the alignment FFTW
// assumes for arrays passed to a plan made on its own allocations.
PartitionedConvolver::FloatArray allocateFloats(std::size_t n) {
    void* memory = std::aligned_alloc(64, roundUp(n * sizeof(float), 64));
    if (!memory) throw std::bad_alloc();
    std::memset(memory, 0, n * sizeof(float));
    return PartitionedConvolver::FloatArray(static_cast<float*>(memory));
}

// Floats between the real and the imaginary half of a spectrum of P+1 bins.
std::size_t spectrumStride(std::size_t part) { return roundUp(part + 1, kFloatsPerLine); }

// FFTW plans for real transforms of n points with split complex spectra, the
// imaginary parts spectrumStride floats after the real parts: FFTW executes a plan
// on new arrays only with that same distance (and the same alignment). Plans are
// shared by all convolvers and kept for the life of the process. FFTW's planner is
// not thread-safe, hence the lock; executing a plan on new arrays is. Estimated
// plans run as fast here as measured ones, take milliseconds instead of seconds to
// make, and give the same results in every run.
struct RealFft {
    fftwf_plan forward;  // n reals -> n/2+1 (re, im)
    fftwf_plan inverse;  // n/2+1 (re, im) -> n reals, unscaled
};

const RealFft& realFft(std::size_t n) {
    static std::mutex mutex;
    static std::map<std::size_t, RealFft> plans;
    std::lock_guard lock(mutex);
    auto found = plans.find(n);
    if (found != plans.end()) return found->second;

    const std::size_t bins = spectrumStride(n / 2);
    float* time = fftwf_alloc_real(n);
    float* spectrum = fftwf_alloc_real(2 * bins);
    if (!time || !spectrum) throw std::bad_alloc();
    float* re = spectrum;
    float* im = spectrum + bins;
    fftwf_iodim dim{static_cast<int>(n), 1, 1};
    RealFft fft{};
    fft.forward = fftwf_plan_guru_split_dft_r2c(1, &dim, 0, nullptr, time, re, im, FFTW_ESTIMATE);
    fft.inverse = fftwf_plan_guru_split_dft_c2r(1, &dim, 0, nullptr, re, im, time, FFTW_ESTIMATE);
    fftwf_free(time);
    fftwf_free(spectrum);
    if (!fft.forward || !fft.inverse) throw std::runtime_error("FFTW could not plan a transform");
    return plans.emplace(n, fft).first->second;
}

using Vec8 = float __attribute__((vector_size(32)));

// acc (=|+=) x * h for spectra of n reals followed by n imaginaries; n is a
// multiple of 8 and every array is 32-byte aligned.
__attribute__((target_clones("arch=x86-64-v3", "default")))
void multiplyAdd(float* acc, const float* x, const float* h, std::size_t n, bool overwrite) {
    auto* ar = reinterpret_cast<Vec8*>(acc);
    auto* ai = reinterpret_cast<Vec8*>(acc + n);
    const auto* xr = reinterpret_cast<const Vec8*>(x);
    const auto* xi = reinterpret_cast<const Vec8*>(x + n);
    const auto* hr = reinterpret_cast<const Vec8*>(h);
    const auto* hi = reinterpret_cast<const Vec8*>(h + n);
    const std::size_t vectors = n / 8;
    if (overwrite) {
        for (std::size_t i = 0; i < vectors; ++i) {
            ar[i] = xr[i] * hr[i] - xi[i] * hi[i];
            ai[i] = xr[i] * hi[i] + xi[i] * hr[i];
        }
    } else {
        for (std::size_t i = 0; i < vectors; ++i) {
            ar[i] += xr[i] * hr[i] - xi[i] * hi[i];
            ai[i] += xr[i] * hi[i] + xi[i] * hr[i];
        }
    }
}

struct LevelShape {
    std::size_t part;    // partition length P
    std::size_t offset;  // first impulse frame covered
    std::size_t count;   // number of partitions
};

double fftPairCost(std::size_t part) { return kFftPairCostPerLog2 * std::log2(2.0 * part); }

// Head: partitions of one block from frame 0. A level of partition P starts at
// 2P, which gives it one period of P frames to compute each result. A further
// level is added only when it is cheaper than extending the current one.
std::vector<LevelShape> planLevels(std::size_t length, std::size_t block) {
    std::vector<LevelShape> shapes;
    std::size_t part = block, offset = 0;
    for (;;) {
        const std::size_t next = part * kGrowth;
        const std::size_t nextOffset = 2 * next;
        bool grow = next <= kLargestPartition && length > nextOffset;
        if (grow) {
            const std::size_t rest = length - nextOffset;
            const double extend = std::ceil(double(rest) / double(part));
            const double split = fftPairCost(next) + std::ceil(double(rest) / double(next));
            grow = split < extend;
        }
        if (!grow) {
            shapes.push_back({part, offset, (length - offset + part - 1) / part});
            return shapes;
        }
        shapes.push_back({part, offset, (nextOffset - offset) / part});
        part = next;
        offset = nextOffset;
    }
}

}  // namespace

struct PartitionedConvolver::Level {
    std::size_t part = 0;    // P
    std::size_t count = 0;   // partitions
    std::size_t calls = 0;   // process() calls per period of P frames
    std::size_t phase = 0;   // first call of the period that does work
    std::size_t stride = 0;  // floats per half spectrum
    const RealFft* fft = nullptr;
    FloatArray memory;
    // Spectra are stored as stride reals followed by stride imaginaries.
    float* filters = nullptr;      // count spectra, scaled by 1/(2P)
    float* inputs = nullptr;       // ring of the last count input spectra
    float* accumulator = nullptr;  // one spectrum
    float* output[2] = {nullptr, nullptr};  // inverse transforms, 2P each
    std::size_t newest = 0;   // ring slot of the newest input spectrum
    std::size_t reading = 0;  // output buffer of the current period (later levels)
    std::size_t memorySize = 0;

    bool immediate() const { return calls == 1; }
    float* filter(std::size_t k) const { return filters + 2 * k * stride; }
    float* input(std::size_t slot) const { return inputs + 2 * slot * stride; }
    std::size_t units() const { return count + 2; }  // forward FFT, multiply-adds, inverse FFT
    // First work unit done in call c of a period.
    std::size_t firstUnit(std::size_t c) const {
        return c <= phase ? 0 : (c - phase) * units() / (calls - phase);
    }
};

PartitionedConvolver::PartitionedConvolver(const float* impulse, std::size_t impulseLength,
                                           std::size_t blockSize)
    : impulseLength_(impulseLength), blockSize_(blockSize) {
    if (!impulse || impulseLength == 0) throw std::invalid_argument("empty impulse response");
    if (blockSize < 16 || (blockSize & (blockSize - 1)) != 0)
        throw std::invalid_argument("block size must be a power of two >= 16");

    const std::vector<LevelShape> shapes = planLevels(impulseLength, blockSize);
    const std::size_t largest = shapes.back().part;
    historySize_ = 1;
    while (historySize_ < 3 * largest) historySize_ *= 2;
    history_ = allocateFloats(historySize_);
    scratch_ = allocateFloats(2 * largest);

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const LevelShape& shape = shapes[i];
        auto level = std::make_unique<Level>();
        level->part = shape.part;
        level->count = shape.count;
        level->calls = shape.part / blockSize;
        // Later levels start their work on different calls, so that the large
        // transforms of levels whose periods begin together fall on different blocks.
        level->phase = i == 0 ? 0 : std::min(i - 1, level->calls - 1);
        level->stride = spectrumStride(shape.part);
        level->fft = &realFft(2 * shape.part);
        const std::size_t spectra = 2 * level->count * level->stride;
        level->memorySize = 2 * spectra + 2 * level->stride + 4 * shape.part;
        level->memory = allocateFloats(level->memorySize);
        float* p = level->memory.get();
        level->filters = p; p += spectra;
        level->inputs = p; p += spectra;
        level->accumulator = p; p += 2 * level->stride;
        level->output[0] = p; p += 2 * shape.part;
        level->output[1] = p;

        const float scale = 1.0f / float(2 * shape.part);
        for (std::size_t k = 0; k < shape.count; ++k) {
            const std::size_t begin = shape.offset + k * shape.part;
            const std::size_t end = std::min(begin + shape.part, impulseLength);
            std::fill_n(scratch_.get(), 2 * shape.part, 0.0f);
            std::transform(impulse + begin, impulse + end, scratch_.get(),
                           [scale](float v) { return v * scale; });
            fftwf_execute_split_dft_r2c(level->fft->forward, scratch_.get(), level->filter(k),
                                        level->filter(k) + level->stride);
        }
        levels_.push_back(std::move(level));
    }
    reset();
}

PartitionedConvolver::~PartitionedConvolver() = default;

void PartitionedConvolver::FreeFloats::operator()(float* p) const { std::free(p); }

void PartitionedConvolver::reset() {
    position_ = 0;
    std::fill_n(history_.get(), historySize_, 0.0f);
    for (auto& level : levels_) {
        std::fill(level->inputs, level->memory.get() + level->memorySize, 0.0f);
        level->newest = 0;
        level->reading = 0;
    }
}

// Forward transform of the window of 2P frames that ends with the block just
// completed: the current block for the head, the previous period otherwise.
void PartitionedConvolver::transformWindow(Level& level, float* spectrum) {
    const std::size_t windowLength = 2 * level.part;
    const std::size_t end = level.immediate() ? position_ + blockSize_
                                               : position_ / level.part * level.part;
    // Positions before the first block read the ring's initial zeros.
    const std::size_t start = (end - windowLength) & (historySize_ - 1);
    const std::size_t first = std::min(windowLength, historySize_ - start);
    std::memcpy(scratch_.get(), history_.get() + start, first * sizeof(float));
    std::memcpy(scratch_.get() + first, history_.get(), (windowLength - first) * sizeof(float));
    fftwf_execute_split_dft_r2c(level.fft->forward, scratch_.get(), spectrum,
                                spectrum + level.stride);
}

void PartitionedConvolver::runLevel(Level& level, std::size_t call) {
    if (!level.immediate() && call == 0) level.reading ^= 1;
    const std::size_t last = level.units() - 1;
    const std::size_t end = level.firstUnit(call + 1);
    for (std::size_t unit = level.firstUnit(call); unit < end; ++unit) {
        if (unit == 0) {
            level.newest = (level.newest + 1) % level.count;
            transformWindow(level, level.input(level.newest));
        } else if (unit < last) {
            const std::size_t k = unit - 1;
            const std::size_t slot = (level.newest + level.count - k) % level.count;
            multiplyAdd(level.accumulator, level.input(slot), level.filter(k), level.stride, k == 0);
        } else {
            float* target = level.output[level.immediate() ? 0 : level.reading ^ 1];
            fftwf_execute_split_dft_c2r(level.fft->inverse, level.accumulator,
                                        level.accumulator + level.stride, target);
        }
    }
}

void PartitionedConvolver::process(const float* in, float* out) {
    const std::size_t at = position_ & (historySize_ - 1);
    std::memcpy(history_.get() + at, in, blockSize_ * sizeof(float));

    for (auto& level : levels_) runLevel(*level, (position_ / blockSize_) % level->calls);

    const float* head = levels_.front()->output[0] + blockSize_;
    std::copy_n(head, blockSize_, out);
    for (std::size_t i = 1; i < levels_.size(); ++i) {
        const Level& level = *levels_[i];
        const std::size_t call = (position_ / blockSize_) % level.calls;
        const float* part = level.output[level.reading] + level.part + call * blockSize_;
        for (std::size_t n = 0; n < blockSize_; ++n) out[n] += part[n];
    }
    position_ += blockSize_;
}

}  // namespace norv::engine
