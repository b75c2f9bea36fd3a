/*
 * Keeps a per-thread rendering flag that a scope raises and restores on leaving, so scopes can
 * nest.
 */
#include "audio/engine/render_quantum.h"

namespace norv::engine {
namespace {
thread_local bool renderingHere = false;
}

bool onRenderThread() { return renderingHere; }

RenderThreadScope::RenderThreadScope() : previous_(renderingHere) { renderingHere = true; }
RenderThreadScope::~RenderThreadScope() { renderingHere = previous_; }

}  // namespace norv::engine
