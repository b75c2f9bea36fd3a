#pragma once
// Which frames of the sample a slice covers, and reading them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace norv {

namespace engine {
class AudioBuffer;
}

// Source frames [first, end) of the sample; frames outside it read as silence.
struct FrameRange {
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::int64_t length() const { return end - first; }
    bool operator==(const FrameRange&) const = default;
};

// A slice covers the frames from floor(start * rate) up to, not including,
// ceil(end * rate). None when that range is empty: a slice whose start is at or
// after its end thus covers one frame when floor(start * rate) < end * rate and
// none otherwise. Bounds that are not finite numbers cover no frames.
std::optional<FrameRange> sliceFrameRange(double start, double end, double sampleRate);

// The frames a slice of this sample reads: sliceFrameRange at the sample's
// rate, but never more of them than the sample holds, so that an edge far
// past its end (a project document can hold any) reads no more silence than
// that.
std::optional<FrameRange> sliceFramesOf(double start, double end, const engine::AudioBuffer& sample);

// Copies the frames of range from one channel of buffer into out (whose size is
// range.length()); frames before the start or past the end of the buffer are 0.
void readChannelFrames(const engine::AudioBuffer& buffer, std::size_t channel, FrameRange range,
                       std::span<double> out);

// As readChannelFrames, but the last frame of range first when `reversed`:
// the frames a reversed slice plays.
void readSliceFrames(const engine::AudioBuffer& buffer, std::size_t channel, FrameRange range, bool reversed,
                     std::span<double> out);

// Every channel of the frames of range (outside the buffer: 0), last frame
// first, as a buffer of their own at the buffer's rate.
std::shared_ptr<engine::AudioBuffer> reversedFrames(const engine::AudioBuffer& buffer, FrameRange range);

}  // namespace norv
