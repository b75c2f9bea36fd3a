#pragma once
// A slice's samples through the effect chain, ready for a voice.
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "audio/effects/slice_frames.h"

namespace norv {

namespace engine {
class AudioBuffer;
}
struct Effects;
struct Slice;
class ChainInBlocks;

// The frames `slice` covers in `sample`, from its first channel only (frames
// outside the sample read as 0), last to first for a reversed slice, run
// through the effect chain with `effects`, as a one-channel buffer of 32-bit
// floats at the sample's rate.
//
// Returns null when the slice covers no frames (see sliceFrameRange), and also
// when no sample is given: the caller then starts no voice.
//
// The result is cached per slice position `sliceIdx`, keyed on the sample
// buffer, the frames the slice covers, its direction and every effect
// setting, so a repeat start with nothing changed returns the very same
// buffer and any change is heard from the next start. The buffer is shared by
// the cache and every voice playing it: read it, never write into it.
//
// A voice that starts at once on the output asks for its buffer WhilePlaying:
// a result not in the cache then comes back as soon as its first frames are
// computed, and a worker fills the rest ahead of the play head (see
// voice_buffer_filler.h). A render asks for it Whole: complete at once.
enum class Delivery { Whole, WhilePlaying };
std::shared_ptr<engine::AudioBuffer> applyEffectsToSlice(const std::shared_ptr<engine::AudioBuffer>& sample,
                                                         int sliceIdx, const Slice& slice, const Effects& effects,
                                                         Delivery delivery = Delivery::Whole);

// Frames a start computes itself before its voice plays: a few periods of
// sound even at the highest rates, a fraction of a millisecond of work.
inline constexpr std::size_t kFramesBeforeStart = 4096;

// A chain not yet measured, delivered WhilePlaying: its first frames computed
// now (measure() included), the rest by the worker.
std::shared_ptr<engine::AudioBuffer> deliverWhilePlaying(std::unique_ptr<ChainInBlocks> chain, double sampleRate);

// Frames from elsewhere (a slice stretched to the tempo) through the effect
// chain with `effects`, as applyEffectsToSlice's result but not cached; null
// for no frames.
std::shared_ptr<engine::AudioBuffer> applyEffectsToFrames(std::span<const float> frames, const Effects& effects,
                                                          double sampleRate);

// The cache holds at most this many bytes of results (a little over five
// minutes of slices at 48 kHz), dropping the least recently used first; a
// result larger than that is not kept.
inline constexpr std::size_t kSliceEffectsCacheBytes = std::size_t(64) << 20;

// Measures taken ahead. A start of a long slice whose chain measures the
// whole slice before its first sample (the compressor's level, the reverb's
// wet peak: tens of milliseconds for a minute) waits for that pass; with the
// measures found here for its sample, frames, direction and effects, it
// streams in blocks at once, the same samples. A few numbers per slice.
//
// The frames of `slice` when its measures are worth taking ahead: the chain
// measures its whole input, the slice has at least kMeasureAheadSeconds of
// frames and its measures are not kept yet. Window's thread.
inline constexpr double kMeasureAheadSeconds = 5;
std::optional<FrameRange> framesToMeasureAhead(const std::shared_ptr<engine::AudioBuffer>& sample,
                                               const Slice& slice, const Effects& effects);
// Measures the chain of those frames and keeps the result; any thread.
void measureSliceAhead(const std::shared_ptr<engine::AudioBuffer>& sample, FrameRange frames, bool reverse,
                       const Effects& effects);

// Drops every cached result, freeing what no voice still plays. Call it when
// the slice list is emptied or replaced (Clear, detection, deleting the
// sample). Handing another sample buffer needs no call for correctness; code that
// writes into the samples of the current buffer in place must call this.
void invalidateSliceEffectsCache();

// Bytes of results the cache holds now.
std::size_t sliceEffectsCacheBytes();

}  // namespace norv
