// Key-down to voice scheduled: the note dispatcher's note-on for slice
// position 0 (as a computer key or MIDI note hands it over) through to the
// started voice, for the busy 1 s slice on a running output (the silent
// device). The processed buffer is computed afresh for every press, as after
// any edit of the slice or the effects, unless the name says "cached" (the
// same slice pressed again unchanged). Between presses the note-off and the
// event loop run untimed, and the clock moves on. The "stretch" cases have
// the slice follow the tempo (96 to 120 BPM): not_ready presses before its
// stretch is done (with the effects on it plays as it is; bypassed, it is
// stretched as it plays; the whole stretch begins), ready after,
// with the effects computed afresh over the stretched frames. The "minute"
// cases press a 60 s slice: the voice starts from its first frames while a
// worker computes the rest (waited for between presses, untimed);
// "measured_ahead" after the measures of its chain were taken ahead, as they
// are after an edit (untimed), "five_seconds" on a 5 s slice.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "model/state.h"
#include "busy_slice.h"
#include "audio/effects/slice_effects.h"
#include "audio/effects/voice_buffer_filler.h"
#include "effects/effects_ahead.h"
#include "input/note_dispatcher.h"
#include "stretch/slice_stretch.h"

namespace {

using namespace norv::bench;

constexpr int kNote = 60;

void setUp(bool effectsOn, double sliceSeconds = 1) {
    useSilentOutput();
    loadBusySlice(effectsOn, sliceSeconds);
    norv::state.midiMode = norv::MidiMode::Trigger;
    norv::state.pressedKeys.clear();
}

void tearDown() {
    norv::handleVirtualMidiMessage(kNote, 0);
    clearBusySlice();
}

enum class Stretch { Off, NotReady, Ready };

void waitForStretches() {
    do {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (norv::stretchesUnderWay());
}

void keyToVoice(benchmark::State& bench, bool effectsOn, bool cached, Stretch stretch = Stretch::Off) {
    setUp(effectsOn);
    norv::state.stretchToTempo = stretch != Stretch::Off;
    norv::state.sourceBpm = 96;
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::handleVirtualMidiMessage(kNote, 0);
        if (!cached) norv::invalidateSliceEffectsCache();
        if (stretch != Stretch::Off) {
            waitForStretches();
            norv::invalidateSliceStretches();
        }
        if (stretch == Stretch::Ready) {
            norv::prepareStretchedSlices();
            waitForStretches();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
        bench.ResumeTiming();
        norv::handleVirtualMidiMessage(kNote, 127);
    }
    waitForStretches();
    norv::invalidateSliceStretches();
    norv::state.stretchToTempo = false;
    tearDown();
}

void keyToLongVoice(benchmark::State& bench, bool reverb, bool measuredAhead = false, double seconds = 60) {
    setUp(true, seconds);
    norv::state.effects.reverb.enabled = reverb;
    for (auto _ : bench) {
        bench.PauseTiming();
        norv::handleVirtualMidiMessage(kNote, 0);
        norv::waitForVoiceBuffersFilled();
        norv::invalidateSliceEffectsCache();
        if (measuredAhead) {
            norv::measureEffectsAhead();
            while (norv::effectsMeasuresUnderWay()) QCoreApplication::processEvents();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents();
        bench.ResumeTiming();
        norv::handleVirtualMidiMessage(kNote, 127);
    }
    norv::waitForVoiceBuffersFilled();
    tearDown();
}

void KeyToVoice_effects_off(benchmark::State& bench) { keyToVoice(bench, false, false); }
void KeyToVoice_effects_on(benchmark::State& bench) { keyToVoice(bench, true, false); }
void KeyToVoice_effects_on_cached(benchmark::State& bench) { keyToVoice(bench, true, true); }
void KeyToVoice_stretch_not_ready(benchmark::State& bench) { keyToVoice(bench, true, false, Stretch::NotReady); }
void KeyToVoice_stretch_ready(benchmark::State& bench) { keyToVoice(bench, true, false, Stretch::Ready); }
void KeyToVoice_off_stretch_not_ready(benchmark::State& bench) { keyToVoice(bench, false, false, Stretch::NotReady); }
void KeyToVoice_minute(benchmark::State& bench) { keyToLongVoice(bench, true); }
void KeyToVoice_minute_no_reverb(benchmark::State& bench) { keyToLongVoice(bench, false); }
void KeyToVoice_minute_measured_ahead(benchmark::State& bench) { keyToLongVoice(bench, true, true); }
void KeyToVoice_five_seconds(benchmark::State& bench) { keyToLongVoice(bench, true, false, 5); }

}  // namespace

BENCHMARK(KeyToVoice_effects_off)->Name("KeyToVoice/effects_off")->Unit(benchmark::kMillisecond);
BENCHMARK(KeyToVoice_effects_on)->Name("KeyToVoice/effects_on")->Unit(benchmark::kMillisecond);
// Fixed counts: the untimed pauses (waiting for stretches, or a press of a
// few microseconds) would otherwise make these cases run for minutes.
BENCHMARK(KeyToVoice_stretch_not_ready)
    ->Name("KeyToVoice/effects_on_stretch_not_ready")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(KeyToVoice_off_stretch_not_ready)
    ->Name("KeyToVoice/effects_off_stretch_not_ready")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(KeyToVoice_stretch_ready)
    ->Name("KeyToVoice/effects_on_stretch_ready")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);
BENCHMARK(KeyToVoice_minute)->Name("KeyToVoice/minute_effects_on")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(KeyToVoice_minute_no_reverb)
    ->Name("KeyToVoice/minute_effects_on_no_reverb")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(KeyToVoice_minute_measured_ahead)
    ->Name("KeyToVoice/minute_effects_on_measured_ahead")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(KeyToVoice_five_seconds)->Name("KeyToVoice/five_seconds_effects_on")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(KeyToVoice_effects_on_cached)
    ->Name("KeyToVoice/effects_on_cached")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000);
