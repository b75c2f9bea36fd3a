#include "stretch/time_stretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace norv {

namespace {

using RubberBand::RubberBandStretcher;

constexpr std::size_t kBlockFrames = 4096;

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
    for (int ready = stretcher.available(); ready > 0; ready = stretcher.available()) {
        for (std::size_t c = 0; c < out.size(); ++c) {
            const std::size_t had = out[c].size();
            out[c].resize(had + static_cast<std::size_t>(ready));
            targets[c] = out[c].data() + had;
        }
        stretcher.retrieve(targets.data(), static_cast<std::size_t>(ready));
    }
}

}  // namespace

std::vector<std::vector<float>> timeStretch(std::span<const std::span<const float>> channels, double sampleRate,
                                            double ratio, StretchQuality quality) {
    const std::size_t length = channels.empty() ? 0 : channels.front().size();
    if (length == 0 || ratio == 1) {
        std::vector<std::vector<float>> copy;
        for (std::span<const float> channel : channels) copy.emplace_back(channel.begin(), channel.end());
        return copy;
    }
    const std::size_t count = channels.size();
    const auto wanted = static_cast<std::size_t>(std::llround(static_cast<double>(length) * ratio));

    RubberBandStretcher stretcher(static_cast<std::size_t>(sampleRate), count, optionsFor(quality), ratio, 1.0);
    stretcher.setExpectedInputDuration(length);
    stretcher.setMaxProcessSize(kBlockFrames);
    std::vector<std::vector<float>> out(count);
    for (auto& channel : out) channel.reserve(wanted);
    std::vector<const float*> sources(count);
    std::vector<float*> targets(count);
    for (const bool study : {true, false}) {
        for (std::size_t at = 0; at < length; at += kBlockFrames) {
            const std::size_t n = std::min(kBlockFrames, length - at);
            const bool last = at + n == length;
            for (std::size_t c = 0; c < count; ++c) sources[c] = channels[c].data() + at;
            if (study) {
                stretcher.study(sources.data(), n, last);
            } else {
                stretcher.process(sources.data(), n, last);
                drain(stretcher, out, targets);
            }
        }
    }
    drain(stretcher, out, targets);
    // The engine gives the expected length; hold it to that exactly.
    for (auto& channel : out) channel.resize(wanted, 0.0f);
    return out;
}

std::vector<float> timeStretch(std::span<const float> frames, double sampleRate, double ratio,
                               StretchQuality quality) {
    const std::span<const float> channels[] = {frames};
    return std::move(timeStretch(channels, sampleRate, ratio, quality).front());
}

}  // namespace norv
