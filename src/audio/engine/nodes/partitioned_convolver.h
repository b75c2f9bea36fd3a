#pragma once
// Zero-latency FFT convolution of one signal with one impulse response.
//
// The impulse is split into partitions that grow along it: the head uses
// partitions of one block, so the output of a block is ready in the same call,
// while later parts use partitions several times larger, whose FFT work is
// spread over the calls of one period. All buffers and FFT plans are made in
// the constructor; process() neither locks nor allocates.
#include <cstddef>
#include <memory>
#include <vector>

namespace norv::engine {

class PartitionedConvolver {
public:
    // The impulse is copied. blockSize must be a power of two >= 16.
    PartitionedConvolver(const float* impulse, std::size_t impulseLength,
                         std::size_t blockSize = 128);
    ~PartitionedConvolver();
    PartitionedConvolver(const PartitionedConvolver&) = delete;
    PartitionedConvolver& operator=(const PartitionedConvolver&) = delete;

    // Convolves exactly blockSize frames: out[n] = sum_k h[k] * x[n - k] over the
    // whole input history, with no added delay. in and out may be the same buffer.
    void process(const float* in, float* out);

    // Forgets the input history (silence before the next block).
    void reset();

    std::size_t impulseLength() const { return impulseLength_; }
    std::size_t blockSize() const { return blockSize_; }

    struct Level;
    struct FreeFloats {
        void operator()(float* p) const;
    };
    using FloatArray = std::unique_ptr<float[], FreeFloats>;

private:
    void runLevel(Level& level, std::size_t call);
    void transformWindow(Level& level, float* spectrum);

    std::size_t impulseLength_;
    std::size_t blockSize_;
    std::size_t historySize_;     // power of two, holds every level's window
    std::size_t position_ = 0;    // frames processed since the last reset
    FloatArray history_;          // ring of recent input frames
    FloatArray scratch_;          // FFT input, 2 * largest partition
    std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace norv::engine
