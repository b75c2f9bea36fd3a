#pragma once
// Every message the control side sends the render side, in one place. Each is
// made on the control thread with everything it carries already allocated,
// applied by the render thread at the start of a quantum, and destroyed back
// on the control thread, so whatever it swapped out of the renderer is freed
// there.
#include <cstdint>
#include <memory>

namespace norv::engine {

class AudioBuffer;
class BufferSourceRenderer;
class ContextCore;
class ConvolverRenderer;
class ParamRenderState;
class ParamTimeline;
struct ConvolverKernel;
struct Topology;

namespace commands {

// The graph: a new processing order replaces the old one.
void installTopology(ContextCore& core, std::unique_ptr<Topology> topology);

// A parameter's automation: the render side takes the control side's copy.
void replaceTimeline(ContextCore& core, ParamRenderState& param, const ParamTimeline& timeline);

// Buffer sources.
void setSourceBuffer(ContextCore& core, BufferSourceRenderer& source, std::shared_ptr<AudioBuffer> buffer);
void setSourceLoop(ContextCore& core, BufferSourceRenderer& source, bool loop);
void setSourceLoopStart(ContextCore& core, BufferSourceRenderer& source, double seconds);
void setSourceLoopEnd(ContextCore& core, BufferSourceRenderer& source, double seconds);
// Starts at `frame`, `offset` seconds into the buffer, for `duration` seconds
// (negative: until the buffer or a stop ends it).
void startSource(ContextCore& core, BufferSourceRenderer& source, std::int64_t frame, double offset,
                 double duration);
// Stops at `frame`, unless the source has already ended.
void stopSource(ContextCore& core, BufferSourceRenderer& source, std::int64_t frame);

// Convolvers: the partitioned impulse replaces the one in use.
void setConvolverKernel(ContextCore& core, ConvolverRenderer& convolver, std::unique_ptr<ConvolverKernel> kernel);

}  // namespace commands
}  // namespace norv::engine
