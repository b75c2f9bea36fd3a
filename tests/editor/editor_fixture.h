#pragma once
// A state record with a sample of a given length and slices at given edges.
#include <initializer_list>
#include <memory>
#include <utility>

#include "model/state.h"
#include "audio/engine/audio_buffer.h"

namespace norv::test {

inline SliceRef makeSlice(double start, double end) {
    auto slice = std::make_shared<Slice>();
    slice->start = start;
    slice->end = end;
    return slice;
}

inline State stateWithSample(double seconds, std::initializer_list<std::pair<double, double>> edges = {}) {
    State s;
    const double rate = 1000;
    s.audioBuffer = engine::AudioBuffer::create(1, static_cast<std::size_t>(seconds * rate), rate);
    for (const auto& [start, end] : edges) s.slices.push_back(makeSlice(start, end));
    return s;
}

}  // namespace norv::test
