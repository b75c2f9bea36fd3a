#pragma once
// Voice buffers filled while they play: one worker thread runs the effect
// chain of each a block at a time, in turn, publishing the frames as they are
// done, far ahead of any play head (the chain runs many times faster than
// real time). A buffer nothing else holds any more is dropped unfinished.
// Should a source ever reach frames before they are published, it plays
// silence there; the worker logs that once for the buffer when it is done.
#include <memory>

#include "audio/effects/chain_in_blocks.h"

namespace norv {

namespace engine {
class AudioBuffer;
}

// `buffer` (from AudioBuffer::createFilling, one channel) has its first
// chain->produced() frames published; the worker fills the rest from `chain`
// (measured).
void fillWhilePlaying(std::shared_ptr<engine::AudioBuffer> buffer, std::unique_ptr<ChainInBlocks> chain);

// Blocks until every buffer handed over is filled or dropped. For tests and
// benchmarks.
void waitForVoiceBuffersFilled();

}  // namespace norv
