#pragma once
// Slice voices and the whole-sample preview. A slice is heard through one
// voice at a time: buffer player -> envelope gain -> stereo panner -> both
// sends of the output stage. The preview plays the whole sample, unprocessed,
// straight to the device output. Everything runs on the user-interface thread.
#include <cstdint>
#include <memory>
#include <optional>

namespace norv::engine {
class AudioBufferSourceNode;
class GainNode;
}  // namespace norv::engine

namespace norv {

// One entry of state.playingSources.
struct Voice {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    std::shared_ptr<engine::GainNode> gainNode;  // carries the envelope
    double fadeOutTime = 0;                      // seconds, fixed at the start
    std::optional<std::uint64_t> token;          // shot slice voices: owner of the clean-up timer
};

// state.fullAudioSource while the preview plays.
struct FullAudioPreview {
    std::shared_ptr<engine::AudioBufferSourceNode> source;
    std::shared_ptr<engine::GainNode> gainNode;
    std::uint64_t token = 0;  // owner of the automatic stop
};

// Starts a voice for the slice at `sliceIdx`, fading out the voice it already
// has. `volumeOverride` (0 to 1) replaces the slice's volume; `when` (seconds
// on the output clock) schedules the start, a past time meaning now. Nothing
// happens without a sample or for a missing or disabled slice; a slice that
// covers no frames gives no voice.
void playSlice(int sliceIdx, std::optional<double> volumeOverride = std::nullopt,
               std::optional<double> when = std::nullopt);

// Fades out, over its own fade-out, and forgets the voice under `sliceIdx`.
void stopSlice(int sliceIdx);

// Restarts a sounding slice whose start or end changed since the last call
// (the bounds are remembered in slicePrevValues; the first call only records).
void updatePlayingSliceAudio(int sliceIdx);

// Plays the whole sample at the master volume, replacing a running preview;
// it stops by itself when the sample has played.
void playFullAudio();
// Stops the preview at once.
void stopFullAudio();

}  // namespace norv
