/*
 * Stretches whole channels held in memory with Rubber Band, in two passes over the same blocks.
 * The BlockStretcher constructor lets the engine study all the input; each feedBlock then
 * processes one block and appends what is ready to out_, and the last one fixes the length.
 * timeStretch runs that loop to its end and takes the result. An empty input or a ratio of 1 needs
 * no engine: the output is a copy and counts as fully fed from the start.
 */
#include "stretch/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace norv {

namespace {

using RubberBand::RubberBandStretcher;

// OptionThreadingNever keeps the work on the calling thread; stretchedFramesOf already runs one
// stretch per usable core.
RubberBandStretcher::Options optionsFor(StretchQuality quality) {
    // Offline: the whole input is studied first and the output is aligned
    // with its start, without the delay a real-time stretcher adds.
    // Both take the finer engine: the faster one moves a steady tone's pitch
    // by a percent or more around its transients. Fast shortens its window.
    RubberBandStretcher::Options options = RubberBandStretcher::OptionProcessOffline |
                                           RubberBandStretcher::OptionThreadingNever |
                                           RubberBandStretcher::OptionEngineFiner;
    if (quality == StretchQuality::Fast) options |= RubberBandStretcher::OptionWindowShort;
    return options;
}

// Everything the stretcher has ready, appended to `out`.
void drain(RubberBandStretcher& stretcher, std::vector<std::vector<float>>& out, std::vector<float*>& targets) {
    // available() gives 0 when more input is needed and -1 once all output has been read, so both
    // end the loop.
    for (int ready = stretcher.available(); ready > 0; ready = stretcher.available()) {
        for (std::size_t c = 0; c < out.size(); ++c) {
            const std::size_t had = out[c].size();
            out[c].resize(had + static_cast<std::size_t>(ready));
            // Taken after the resize, which may move the channel's storage.
            targets[c] = out[c].data() + had;
        }
        stretcher.retrieve(targets.data(), static_cast<std::size_t>(ready));
    }
}

}  // namespace

// Defined here so that the header needs nothing of Rubber Band. The last argument is the pitch
// scale: 1.0 leaves the pitch alone.
struct BlockStretcher::Engine {
    Engine(double sampleRate, std::size_t channels, StretchQuality quality, double ratio)
        : stretcher(static_cast<std::size_t>(sampleRate), channels, optionsFor(quality), ratio, 1.0) {}
    RubberBandStretcher stretcher;
};

// wanted_ is computed from length_, so length_ must stay declared before it in the class. Halves
// round away from zero: 3 frames at a ratio of 1.5 give 4.5, so 5 frames.
BlockStretcher::BlockStretcher(std::span<const std::span<const float>> channels, double sampleRate, double ratio,
                               StretchQuality quality)
    : channels_(channels.begin(), channels.end()),
      length_(channels.empty() ? 0 : channels.front().size()),
      wanted_(static_cast<std::size_t>(std::llround(static_cast<double>(length_) * ratio))),
      out_(channels.size()), sources_(channels.size()), targets_(channels.size()) {
    // engine_ stays null on this path; setting fed_ to the end makes feedBlock return before it
    // would use it.
    if (length_ == 0 || ratio == 1) {
        for (std::size_t c = 0; c < channels_.size(); ++c) out_[c].assign(channels_[c].begin(), channels_[c].end());
        fed_ = length_;
        return;
    }
    engine_ = std::make_unique<Engine>(sampleRate, channels_.size(), quality, ratio);
    RubberBandStretcher& stretcher = engine_->stretcher;
    // The engine is told the total length, and the largest block it will be given, before the
    // first study call.
    stretcher.setExpectedInputDuration(length_);
    stretcher.setMaxProcessSize(kBlockFrames);
    for (auto& channel : out_) channel.reserve(wanted_);
    // 10000 frames are studied as 4096, 4096 and 1808; only the last block carries the final flag.
    for (std::size_t at = 0; at < length_; at += kBlockFrames) {
        const std::size_t n = std::min(kBlockFrames, length_ - at);
        for (std::size_t c = 0; c < channels_.size(); ++c) sources_[c] = channels_[c].data() + at;
        stretcher.study(sources_.data(), n, at + n == length_);
    }
}

// The destructor is defined here because unique_ptr needs the complete Engine to delete it.
BlockStretcher::~BlockStretcher() = default;

bool BlockStretcher::feedBlock() {
    if (fed_ == length_) return false;
    RubberBandStretcher& stretcher = engine_->stretcher;
    const std::size_t n = std::min(kBlockFrames, length_ - fed_);
    for (std::size_t c = 0; c < channels_.size(); ++c) sources_[c] = channels_[c].data() + fed_;
    // Advanced after the source pointers are set from the old position and before process, whose
    // final flag compares the new position with the end.
    fed_ += n;
    stretcher.process(sources_.data(), n, fed_ == length_);
    drain(stretcher, out_, targets_);
    // After the final block surplus frames are cut and missing ones filled with silence, so every
    // channel ends at wanted_.
    if (fed_ == length_) {
        drain(stretcher, out_, targets_);
        // The engine gives the expected length; hold it to that exactly.
        for (auto& channel : out_) channel.resize(wanted_, 0.0f);
    }
    return true;
}

std::vector<std::vector<float>> timeStretch(std::span<const std::span<const float>> channels, double sampleRate,
                                            double ratio, StretchQuality quality) {
    BlockStretcher stretcher(channels, sampleRate, ratio, quality);
    // The body is empty because feedBlock does the work; it returns false only on the call after
    // the last block.
    while (stretcher.feedBlock()) {
    }
    return stretcher.take();
}

std::vector<float> timeStretch(std::span<const float> frames, double sampleRate, double ratio,
                               StretchQuality quality) {
    const std::span<const float> channels[] = {frames};
    return std::move(timeStretch(channels, sampleRate, ratio, quality).front());
}

}  // namespace norv
