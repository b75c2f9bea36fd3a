#include "audio/engine/render/render_quantum.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace norv::engine {
namespace {
thread_local bool renderingHere = false;

// Flush-to-zero and denormals-are-zero: decaying tails never fall into the
// slow denormal range while rendering.
constexpr unsigned kFlushDenormals = 0x8040;
}  // namespace

bool onRenderThread() { return renderingHere; }

RenderThreadScope::RenderThreadScope() : previous_(renderingHere) {
    renderingHere = true;
#if defined(__SSE__)
    floatMode_ = _mm_getcsr();
    _mm_setcsr(floatMode_ | kFlushDenormals);
#endif
}

RenderThreadScope::~RenderThreadScope() {
    renderingHere = previous_;
#if defined(__SSE__)
    _mm_setcsr(floatMode_);
#endif
}

}  // namespace norv::engine
