/*
 * Wraps each change to the render side in a closure and passes it to ContextCore::send. Plain
 * values are captured by copy; owned objects are swapped with the renderer's, so the closure
 * carries the old one away. Renderers and parameters are captured by reference and must outlive
 * the command.
 */
#include "audio/engine/commands.h"

#include <utility>

#include "audio/engine/nodes/audio_buffer_source_node.h"
#include "audio/engine/nodes/convolver_node.h"
#include "audio/engine/nodes/param_timeline.h"
#include "audio/engine/render/context_core.h"

namespace norv::engine::commands {

void installTopology(ContextCore& core, std::unique_ptr<Topology> topology) {
    core.send([t = std::move(topology)](RenderState& state) mutable { state.installTopology(t); });
}

void replaceTimeline(ContextCore& core, ParamRenderState& param, const ParamTimeline& timeline) {
    // The timeline is copied here, while the closure is built, so the render thread allocates
    // nothing for it.
    core.send([&param, copy = timeline](RenderState&) mutable { param.swapTimeline(copy); });
}

void setSourceBuffer(ContextCore& core, BufferSourceRenderer& source, std::shared_ptr<AudioBuffer> buffer) {
    // A swap, not an assignment: assigning could drop the last reference to the old buffer, and
    // free it, on the render thread.
    core.send([&source, b = std::move(buffer)](RenderState&) mutable { std::swap(source.buffer, b); });
}

void setSourceLoop(ContextCore& core, BufferSourceRenderer& source, bool loop) {
    core.send([&source, loop](RenderState&) { source.loop = loop; });
}

void setSourceLoopStart(ContextCore& core, BufferSourceRenderer& source, double seconds) {
    core.send([&source, seconds](RenderState&) { source.loopStart = seconds; });
}

void setSourceLoopEnd(ContextCore& core, BufferSourceRenderer& source, double seconds) {
    core.send([&source, seconds](RenderState&) { source.loopEnd = seconds; });
}

void startSource(ContextCore& core, BufferSourceRenderer& source, std::int64_t frame, double offset,
                 double duration) {
    // One command sets all three fields before scheduling, so the source is never scheduled with
    // only some of them new.
    core.send([&source, frame, offset, duration](RenderState& state) {
        source.startFrame = frame;
        source.offset = offset;
        source.duration = duration;
        state.scheduleSource(&source);
    });
}

void stopSource(ContextCore& core, BufferSourceRenderer& source, std::int64_t frame) {
    core.send([&source, frame](RenderState& state) {
        // Tested when the command is applied, since the source may end after the stop was sent.
        if (source.phase == ScheduledSourceRenderer::Phase::Finished || source.ended()) return;
        source.stopFrame = frame;
        state.scheduleSource(&source);
    });
}

void setConvolverKernel(ContextCore& core, ConvolverRenderer& convolver, std::unique_ptr<ConvolverKernel> kernel) {
    core.send([&convolver, k = std::move(kernel)](RenderState&) mutable { std::swap(convolver.kernel, k); });
}

}  // namespace norv::engine::commands
