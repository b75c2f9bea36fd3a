/*
 * Pulls input through a reader and turns it into finished output as blocks are asked for.
 * stageUpTo reads and shapes samples into stagedInput_, and produce converts them to float, with
 * the echoes blended in when the reverb runs. The compressor gain and wet peak must be known
 * before the first block, through measure() or useMeasures(). Both positions only move forward,
 * and produced_ never passes staged_.
 */
#include "audio/effects/chain_in_blocks.h"

#include <algorithm>
#include <vector>

namespace norv {

namespace {

template <typename Settings>
bool stageRuns(const Effects& effects, const Settings& pedal) {
    return !effects.bypass && pedal.enabled && pedal.mix > 0;
}

// Blocks of the measuring passes: small enough to stay in the cache.
constexpr std::size_t kPassBlock = 16384;

// sum + the squares of `values`, added first to last. A function of its own so
// that the running sum stays in a register across the loop.
[[gnu::noinline]] double addSquares(double sum, std::span<const double> values) {
    // Floating-point sums depend on their order: regrouping these would round differently and
    // shift the compressor gain.
    for (double x : values) sum += x * x;
    return sum;
}

// A ratio of 1 or less is left out because applyCompressorInPlace returns early for it; the two
// tests must agree for equal output.
bool compressorRuns(const Effects& effects) {
    return stageRuns(effects, effects.compressor) && effects.compressor.ratio > 1;
}

}  // namespace

bool chainMeasuresWholeInput(const Effects& effects) {
    return compressorRuns(effects) || stageRuns(effects, effects.reverb);
}

// The sample array starts uninitialised; that holds because stageUpTo writes each position before
// the echoes or the output read it.
ChainInBlocks::ChainInBlocks(std::size_t length, Reader read, const Effects& effects, double sampleRate)
    : length_(length), read_(std::move(read)), effects_(effects),
      compress_(compressorRuns(effects)),
      overdrive_(stageRuns(effects, effects.overdrive)), decimate_(stageRuns(effects, effects.decimator)),
      stagedInput_(new double[length]) {
    if (stageRuns(effects, effects.reverb)) reverb_.emplace(effects.reverb.mode, sampleRate);
}

// Has to come before the first produce(), since staging already multiplies by the gain; a later
// measure() then returns at once.
void ChainInBlocks::useMeasures(const ChainMeasures& measures) {
    measures_ = measures;
    measured_ = true;
}

void ChainInBlocks::measure() {
    if (measured_) return;
    measured_ = true;
    if (compress_) {
        // Added first to last, as over the whole list.
        double sumOfSquares = 0;
        std::vector<double> block(std::min(kPassBlock, length_));
        // A length of 40000 is read at 0, 16384 and 32768, the last part being 7232 long. These
        // samples are read again when staged, so the reader must be able to go back to the start.
        for (std::size_t at = 0; at < length_; at += block.size()) {
            const std::span<double> part(block.data(), std::min(block.size(), length_ - at));
            read_(at, part);
            sumOfSquares = addSquares(sumOfSquares, part);
        }
        measures_.compressorGain = compressorGain(sumOfSquares, length_, effects_.compressor.ratio);
    }
    if (!reverb_) return;
    // Only now, with the gain set, may the input be staged. It leaves staged_ at length_, so
    // produce() reads nothing more.
    stageUpTo(length_);
    const std::span<const double> dry(stagedInput_.get(), length_);
    std::vector<double> wet(std::min(kPassBlock, length_));
    for (std::size_t at = 0; at < length_; at += wet.size()) {
        const std::span<double> part(wet.data(), std::min(wet.size(), length_ - at));
        reverb_->wetSignal(dry, at, part);
        measures_.wetPeak = std::max(measures_.wetPeak, largestMagnitude(part));
    }
}

void ChainInBlocks::stageUpTo(std::size_t to) {
    if (to <= staged_) return;
    // Only samples not yet staged are touched, as shaping one twice would change it. These stages
    // look at one sample at a time, so block borders leave no trace.
    const std::span<double> block(stagedInput_.get() + staged_, to - staged_);
    read_(staged_, block);
    if (compress_) applyCompressorGainInPlace(block, measures_.compressorGain, effects_.compressor.mix);
    if (overdrive_) applyOverdriveInPlace(block, effects_.overdrive.drive, effects_.overdrive.mix);
    if (decimate_) applyDecimatorInPlace(block, effects_.decimator.bits, effects_.decimator.mix);
    staged_ = to;
}

void ChainInBlocks::produce(std::span<float> out) {
    // With 100 samples left and room for 256, 100 are written and the other 156 keep their old
    // values.
    const std::size_t count = std::min(out.size(), length_ - produced_);
    stageUpTo(produced_ + count);
    const std::span<const double> staged(stagedInput_.get() + produced_, count);
    if (!reverb_) {
        std::transform(staged.begin(), staged.end(), out.begin(), [](double v) { return static_cast<float>(v); });
        produced_ += count;
        return;
    }
    thread_local std::vector<double> wet;
    wet.resize(count);
    // The span covers the whole list, but echoes only look back, so nothing beyond the staged
    // samples is read.
    reverb_->wetSignal(std::span<const double>(stagedInput_.get(), length_), produced_, wet);
    blendReverb(staged, wet, measures_.wetPeak, effects_.reverb.mix, wet);
    std::transform(wet.begin(), wet.end(), out.begin(), [](double v) { return static_cast<float>(v); });
    produced_ += count;
}

}  // namespace norv
