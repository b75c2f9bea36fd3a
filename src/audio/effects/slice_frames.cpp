/*
 * Turns slice bounds in seconds into whole frame numbers and copies those frames out of a buffer.
 * A range may begin before frame 0 or end past the sample: the range functions let that through,
 * and the reading functions put silence there.
 */
#include "audio/effects/slice_frames.h"

#include <algorithm>
#include <cmath>

#include "audio/engine/audio_buffer.h"

namespace norv {

namespace {

// Frame positions far beyond any sample still convert without overflow.
constexpr double kFrameLimit = 9.0e15;

bool representableFrame(double frame) { return std::isfinite(frame) && std::abs(frame) <= kFrameLimit; }

}  // namespace

std::optional<FrameRange> sliceFrameRange(double start, double end, double sampleRate) {
    const double first = std::floor(start * sampleRate);
    const double last = std::ceil(end * sampleRate);
    // Tested before the casts, because converting a NaN or an out-of-range double to an integer is
    // undefined. At 48 kHz, 0.5 to 0.50001 gives 24000 and 24001: one frame.
    if (!representableFrame(first) || !representableFrame(last) || last <= first) return std::nullopt;
    return FrameRange{static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

std::optional<FrameRange> sliceFramesOf(double start, double end, const engine::AudioBuffer& sample) {
    std::optional<FrameRange> range = sliceFrameRange(start, end, sample.sampleRate());
    // At least 1, so an empty sample yields one silent frame and not an empty range.
    const auto longest = std::max<std::int64_t>(1, static_cast<std::int64_t>(sample.length()));
    if (range && range->length() > longest) range->end = range->first + longest;
    return range;
}

void readChannelFrames(const engine::AudioBuffer& buffer, std::size_t channel, FrameRange range,
                       std::span<double> out) {
    std::fill(out.begin(), out.end(), 0.0);
    const auto available = static_cast<std::int64_t>(buffer.length());
    // With both ends clamped, a range wholly outside copies nothing. For [-2, 3) in a longer
    // buffer, frames 0 to 2 land in out[2] to out[4].
    const std::int64_t from = std::clamp<std::int64_t>(range.first, 0, available);
    const std::int64_t to = std::clamp<std::int64_t>(range.end, 0, available);
    const float* source = buffer.getChannelData(channel);
    for (std::int64_t frame = from; frame < to; ++frame) out[frame - range.first] = source[frame];
}

void readSliceFrames(const engine::AudioBuffer& buffer, std::size_t channel, FrameRange range, bool reversed,
                     std::span<double> out) {
    readChannelFrames(buffer, channel, range, out);
    if (reversed) std::reverse(out.begin(), out.end());
}

std::shared_ptr<engine::AudioBuffer> reversedFrames(const engine::AudioBuffer& buffer, FrameRange range) {
    const auto length = static_cast<std::size_t>(range.length());
    auto out = engine::AudioBuffer::create(buffer.numberOfChannels(), length, buffer.sampleRate());
    const auto available = static_cast<std::int64_t>(buffer.length());
    for (std::size_t c = 0; c < buffer.numberOfChannels(); ++c) {
        const float* source = buffer.getChannelData(c);
        float* target = out->getChannelData(c);
        for (std::size_t k = 0; k < length; ++k) {
            // Counts down from the last frame of the range, end - 1 at k = 0.
            const std::int64_t frame = range.end - 1 - static_cast<std::int64_t>(k);
            target[k] = frame >= 0 && frame < available ? source[frame] : 0.0f;
        }
    }
    return out;
}

}  // namespace norv
