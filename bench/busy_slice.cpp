/*
 * Puts the program's global state into a known condition for timing a slice. Loading writes the
 * sample, slice and effects into that state, then updates the reverb and drops cached results;
 * clearing stops the slice and takes them out again. The output context is installed separately,
 * with the effects as they stand at that moment.
 */
#include "busy_slice.h"

#include <cmath>
#include <memory>

#include "model/state.h"
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "audio/voices.h"
#include "audio/effects/slice_effects.h"

namespace norv::bench {

void useSilentOutput() {
    engine::AudioContextOptions options;
    options.backend = engine::AudioContextOptions::Backend::Silent;
    options.silentSampleRate = kRate;
    auto context = std::make_shared<engine::AudioContext>(options);
    context->resume();
    installOutputContext(context, state.effects);
}

void loadBusySlice(bool effectsOn, double sliceSeconds) {
    // The slice starts 0.5 s in, so 1.5 s of sample follow it: a 1 s slice gets 3 s, or 144,000
    // frames.
    auto sample = engine::AudioBuffer::create(2, static_cast<std::size_t>((sliceSeconds + 2) * kRate), kRate);
    for (std::size_t c = 0; c < 2; ++c) {
        float* data = sample->getChannelData(c);
        for (std::size_t i = 0; i < sample->length(); ++i)
            data[i] = static_cast<float>(0.5 * std::sin(0.03 * i) * std::sin(0.0007 * i) + 0.1 * std::sin(0.9 * i));
    }
    state.audioBuffer = sample;
    auto slice = std::make_shared<Slice>();
    slice->start = 0.5;
    slice->end = 0.5 + sliceSeconds;
    state.slices = {slice};
    // Starting from defaults keeps a bypass set by an earlier load from carrying over.
    state.effects = Effects{};
    if (effectsOn) {
        state.effects.compressor = {6, 80, true};
        state.effects.overdrive = {40, 60, true};
        state.effects.decimator = {8, 50, true};
        state.effects.reverb = {ReverbMode::Long, 40, true};
    } else {
        state.effects.bypass = true;
    }
    updateReverbMix(state.effects);
    invalidateSliceEffectsCache();
}

void clearBusySlice() {
    stopSlice(0);
    state.slices.clear();
    state.audioBuffer.reset();
    state.effects = Effects{};
    invalidateSliceEffectsCache();
}

}  // namespace norv::bench
