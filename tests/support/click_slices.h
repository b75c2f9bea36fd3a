#pragma once
// A sample that begins with a 10 ms click, one slice of it per pan position,
// and where the sounds of a captured channel begin: for tests that hear where
// the sequencer put its steps.
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/slice_effects.h"
#include "model/state.h"

namespace norv::test {

inline constexpr double kClickSeconds = 0.01;

// The record's sample becomes a click of constant level, with one slice of
// it per position in `pans`.
inline void loadClickSlices(double rate, std::initializer_list<double> pans) {
    auto sample = engine::AudioBuffer::create(1, static_cast<std::size_t>(rate * 0.5), rate);
    for (std::size_t i = 0; i < static_cast<std::size_t>(rate * kClickSeconds); ++i) sample->getChannelData(0)[i] = 0.5f;
    state.audioBuffer = sample;
    state.slices.clear();
    for (double pan : pans) {
        auto slice = std::make_shared<Slice>();
        slice->end = kClickSeconds;
        slice->pan = pan;
        slice->fadeOut = 2;
        state.slices.push_back(slice);
    }
    invalidateSliceEffectsCache();
}

// Frames where a sound begins after at least `quiet` silent frames.
inline std::vector<std::size_t> onsets(const std::vector<float>& samples, std::size_t quiet = 200) {
    std::vector<std::size_t> found;
    std::size_t silent = quiet;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 1e-4f) {
            if (silent >= quiet) found.push_back(i);
            silent = 0;
        } else {
            ++silent;
        }
    }
    return found;
}

}  // namespace norv::test
