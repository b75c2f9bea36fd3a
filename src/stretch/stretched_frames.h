#pragma once
// A slice's frames stretched to a tempo, kept for the sample they came from
// so that a later start or export finds them ready. Plain C++, no Qt; safe to
// call from any thread but the real-time one.
#include <compare>
#include <cstddef>
#include <memory>
#include <span>
#include <tuple>
#include <vector>

#include "audio/effects/slice_frames.h"
#include "stretch/time_stretch.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

struct StretchRequest {
    FrameRange frames;
    double ratio = 1;
    StretchQuality quality = StretchQuality::Fast;
    bool allChannels = false;  // every channel of the sample, or its first only
    bool reverse = false;      // the frames last to first, as a reversed slice plays them
    auto operator<=>(const StretchRequest& other) const {
        return std::tie(frames.first, frames.end, ratio, quality, allChannels, reverse) <=>
               std::tie(other.frames.first, other.frames.end, other.ratio, other.quality, other.allChannels,
                        other.reverse);
    }
    bool operator==(const StretchRequest&) const = default;
};

// What the loop export plays of a slice: every channel, the best quality.
inline StretchRequest loopExportStretch(FrameRange frames, double ratio, bool reverse) {
    return {frames, ratio, StretchQuality::Best, true, reverse};
}

// One list of frames per channel, all the same length.
using StretchedFrames = std::vector<std::vector<float>>;

// The result kept for this sample and request, or null.
std::shared_ptr<const StretchedFrames> findStretchedFrames(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                           const StretchRequest& request);

// The kept result, or the frames read from the sample now (silence outside
// it; reversed when asked), stretched and kept — unless the cache keeps
// another sample's results that is still in use.
std::shared_ptr<const StretchedFrames> stretchedFrames(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                       const StretchRequest& request);

// From now on the results kept are this sample's (the others are dropped):
// called when stretches of the sample in use are asked for.
void keepStretchesFor(const std::shared_ptr<engine::AudioBuffer>& sample);

// Each request's result as stretchedFrames gives it, in the same order: the
// kept ones at once, the others made together, one at a time on each of as
// many threads as there are cores to run on. Throws what a stretch throws.
std::vector<std::shared_ptr<const StretchedFrames>> stretchedFramesOf(
    const std::shared_ptr<engine::AudioBuffer>& sample, std::span<const StretchRequest> requests);

// At most this many bytes are kept, the least recently used going first; a
// result larger than that is not kept. Only one sample's results are kept.
inline constexpr std::size_t kStretchedFramesCacheBytes = std::size_t(64) << 20;

void invalidateStretchedFrames();
std::size_t stretchedFramesBytes();

}  // namespace norv
