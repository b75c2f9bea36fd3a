#pragma once
// What a sound target's registry holds: the sounding slice and sampler
// voices, and the whole-sample preview.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace norv::engine {
class AudioBufferSourceNode;
class GainNode;
}  // namespace norv::engine

namespace norv {

// A sounding slice or sampler voice.
struct Voice {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    std::shared_ptr<engine::GainNode> gainNode;  // carries the envelope
    double fadeOutTime = 0;                      // seconds, fixed at the start
    std::optional<std::uint64_t> token;          // shot slice voices: owner of the clean-up timer
    double level = 0;                            // the envelope's peak
    double start = 0;                            // seconds on the target's clock
    // A release after the start is not begun before the voice has risen (so
    // the shortest tap is heard), nor put off past a shot voice's own fade.
    double releaseFrom = 0;
    double heldUntil = std::numeric_limits<double>::infinity();
};

// The whole-sample preview while it plays.
struct FullAudioPreview {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    std::shared_ptr<engine::GainNode> gainNode;
    std::uint64_t token = 0;  // owner of the automatic stop
};

}  // namespace norv
