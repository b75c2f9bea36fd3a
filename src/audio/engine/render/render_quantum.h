#pragma once
// Render quantum size and the mapping from times to frames.
#include <cmath>
#include <cstdint>
#include <limits>

namespace norv::engine {

inline constexpr int kQuantumFrames = 128;
inline constexpr int kMaxChannels = 8;
inline constexpr std::int64_t kNeverFrame = std::numeric_limits<std::int64_t>::max();

// First frame at or after time t. Times within 1/1024 frame of a frame snap to
// it, so that t = n / rate computed in floating point maps back to n.
inline std::int64_t timeToFrame(double t, double sampleRate) {
    const double exact = t * sampleRate;
    if (exact >= 9.0e15) return kNeverFrame;
    return static_cast<std::int64_t>(std::ceil(std::round(exact * 1024.0) / 1024.0));
}

// True on a thread while it renders audio (the device callback, or the thread
// running an offline render while it renders a quantum). Lets tests verify the
// render path never allocates. The scope also flushes denormals to zero.
bool onRenderThread();

class RenderThreadScope {
public:
    RenderThreadScope();
    ~RenderThreadScope();
    RenderThreadScope(const RenderThreadScope&) = delete;
    RenderThreadScope& operator=(const RenderThreadScope&) = delete;

private:
    bool previous_;
    unsigned floatMode_ = 0;
};

}  // namespace norv::engine
