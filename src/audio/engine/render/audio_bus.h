#pragma once
// One render quantum of planar audio: up to kMaxChannels channels of 128
// frames, storage reserved when the bus is made.
#include <array>
#include <cstring>

#include "audio/engine/render/render_quantum.h"

namespace norv::engine {

enum class ChannelCountMode { Max, ClampedMax, Explicit };

class AudioBus {
public:
    int channels() const { return channels_; }
    void setChannels(int channels) { channels_ = channels; }
    // Storage to write into. A reader goes through the const overload, which
    // sees frames shown in the channel's place (see show()).
    float* channel(int c) { return data_[c].data(); }
    const float* channel(int c) const { return shown_[c] ? shown_[c] : data_[c].data(); }
    // Until unshow(), readers of channel c see `frames` (a quantum of them,
    // kept unchanged meanwhile) in place of its storage: a source playing its
    // buffer frame for frame passes it on without a copy.
    void show(int c, const float* frames) {
        shown_[c] = frames;
        showing_ = true;
    }
    void unshow() {
        if (!showing_) return;
        shown_.fill(nullptr);
        showing_ = false;
    }

    void zero() {
        for (int c = 0; c < channels_; ++c) std::memset(data_[c].data(), 0, sizeof(float) * kQuantumFrames);
    }
    void zeroRange(int from, int to) {
        if (from >= to) return;
        for (int c = 0; c < channels_; ++c)
            std::memset(data_[c].data() + from, 0, sizeof(float) * static_cast<std::size_t>(to - from));
    }

private:
    int channels_ = 1;
    std::array<std::array<float, kQuantumFrames>, kMaxChannels> data_;
    std::array<const float*, kMaxChannels> shown_{};
    bool showing_ = false;
};

// Adds source into destination, up- or down-mixing between their channel
// counts with the "speakers" rules (1, 2, 4 and 6 channels; other layouts
// mix discretely: extra channels dropped or left silent).
void mixInto(const AudioBus& source, AudioBus& destination);

// Channel count an input takes from the largest connection, given the node's
// channelCount and mode.
inline int computedChannels(int largestConnection, int channelCount, ChannelCountMode mode) {
    switch (mode) {
    case ChannelCountMode::Max: return largestConnection;
    case ChannelCountMode::ClampedMax: return largestConnection < channelCount ? largestConnection : channelCount;
    case ChannelCountMode::Explicit: return channelCount;
    }
    return channelCount;
}

}  // namespace norv::engine
