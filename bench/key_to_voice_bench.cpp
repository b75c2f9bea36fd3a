// Key-down to voice scheduled: the note dispatcher's note-on for slice
// position 0 (as a computer key or MIDI note hands it over) through to the
// started voice, for a 1 s slice of a stereo 48 kHz sample on a running
// output (the silent device). The processed buffer is computed afresh for
// every press, as after any edit of the slice or the effects, unless the name
// says "cached" (the same slice pressed again unchanged). Between presses the
// note-off and the event loop run untimed, and the clock moves on.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "app/state.h"
#include "audio/engine/audio_context.h"
#include "audio/output_stage.h"
#include "audio/voices.h"
#include "effects/slice_effects.h"
#include "input/note_dispatcher.h"

namespace {

constexpr double kRate = 48000;
constexpr int kNote = 60;

void setUp(bool effectsOn) {
    norv::engine::AudioContextOptions options;
    options.backend = norv::engine::AudioContextOptions::Backend::Silent;
    options.silentSampleRate = kRate;
    auto context = std::make_shared<norv::engine::AudioContext>(options);
    context->resume();
    norv::installOutputContext(context);

    auto sample = norv::engine::AudioBuffer::create(2, 2 * 48000, kRate);
    for (std::size_t c = 0; c < 2; ++c) {
        float* data = sample->getChannelData(c);
        for (std::size_t i = 0; i < sample->length(); ++i)
            data[i] = static_cast<float>(0.5 * std::sin(0.03 * i) * std::sin(0.0007 * i));
    }
    norv::state.audioBuffer = sample;
    auto slice = std::make_shared<norv::Slice>();
    slice->start = 0.5;
    slice->end = 1.5;
    norv::state.slices = {slice};
    norv::state.midiMode = "trigger";
    norv::state.pressedKeys.clear();
    norv::state.effects = norv::Effects{};
    if (effectsOn) {
        norv::state.effects.compressor = {6, 80, true};
        norv::state.effects.overdrive = {40, 60, true};
        norv::state.effects.decimator = {8, 50, true};
        norv::state.effects.reverb = {"long", 40, true};
    } else {
        norv::state.effects.bypass = true;
    }
    norv::updateReverbMix();
    norv::invalidateSliceEffectsCache();
}

void tearDown() {
    norv::handleVirtualMidiMessage(kNote, 0);
    norv::state.slices.clear();
    norv::state.audioBuffer.reset();
    norv::state.effects = norv::Effects{};
    norv::invalidateSliceEffectsCache();
}

void keyToVoice(benchmark::State& bench, bool effectsOn, bool cached) {
    setUp(effectsOn);
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::handleVirtualMidiMessage(kNote, 0);
        if (!cached) norv::invalidateSliceEffectsCache();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
        bench.ResumeTiming();
        norv::handleVirtualMidiMessage(kNote, 127);
    }
    tearDown();
}

void KeyToVoice_effects_off(benchmark::State& bench) { keyToVoice(bench, false, false); }
void KeyToVoice_effects_on(benchmark::State& bench) { keyToVoice(bench, true, false); }
void KeyToVoice_effects_on_cached(benchmark::State& bench) { keyToVoice(bench, true, true); }

}  // namespace

BENCHMARK(KeyToVoice_effects_off)->Name("KeyToVoice/effects_off")->Unit(benchmark::kMillisecond);
BENCHMARK(KeyToVoice_effects_on)->Name("KeyToVoice/effects_on")->Unit(benchmark::kMillisecond);
// A fixed count: at a few microseconds a press, the untimed pauses would
// otherwise make this case run for half a minute.
BENCHMARK(KeyToVoice_effects_on_cached)
    ->Name("KeyToVoice/effects_on_cached")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
