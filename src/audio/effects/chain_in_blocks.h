#pragma once
// The effect chain taken a block at a time, first to last, giving exactly the
// samples runEffectChain gives over the whole list. Two stages need the whole
// list before their first sample: the compressor the level of its input, the
// reverb the peak of its wet signal. measure() finds them; for the reverb it
// runs the stages before it over the whole list, so what is left for the
// blocks is the echoes and the blend. Measures taken ahead (by another chain
// over the same input and settings) spare a start that pass: it then stages
// its input block by block too.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "audio/effects/effect_stages.h"
#include "model/state.h"

namespace norv {

// What measure() finds: the compressor's gain and the peak of the reverb's
// wet signal (1 and 0 for a stage that does not run).
struct ChainMeasures {
    double compressorGain = 1;
    double wetPeak = 0;
};

// Whether a chain with these settings measures its whole input first (the
// compressor or the reverb runs).
bool chainMeasuresWholeInput(const Effects& effects);

class ChainInBlocks {
public:
    // Fills `out` with the input samples [first, first + out.size()).
    using Reader = std::function<void(std::size_t first, std::span<double> out)>;

    ChainInBlocks(std::size_t length, Reader read, const Effects& effects, double sampleRate);

    // Once, before the first block; nothing when measures were handed over.
    void measure();
    ChainMeasures measures() const { return measures_; }
    // Instead of measure(): what it would find, taken ahead.
    void useMeasures(const ChainMeasures& measures);
    // The next out.size() samples of the chain's output (no more than are left).
    void produce(std::span<float> out);

    std::size_t length() const { return length_; }
    // Whether measure() reads the whole input (the compressor or the reverb
    // runs); otherwise the input is read once, first to last, block by block.
    bool measuresWholeInput() const { return compress_ || reverb_.has_value(); }
    std::size_t produced() const { return produced_; }

private:
    // Input frames [produced_ .. to) through the stages before the reverb,
    // into stagedInput_.
    void stageUpTo(std::size_t to);

    std::size_t length_;
    Reader read_;
    Effects effects_;
    bool compress_, overdrive_, decimate_;
    std::optional<ReverbEchoes> reverb_;
    ChainMeasures measures_;
    bool measured_ = false;
    std::unique_ptr<double[]> stagedInput_;  // what reaches the reverb, or the output without one
    std::size_t staged_ = 0;
    std::size_t produced_ = 0;
};

}  // namespace norv
