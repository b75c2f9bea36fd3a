/*
 * Turns grid patterns into a MidiSong by walking steps and rows on an exact, fractional clock.
 * appendCycle adds one scene's tempo and notes and returns where the next cycle begins, which
 * songMidi feeds back as the next start. Ticks are rounded only as they are stored in the song,
 * never in the running time.
 */
#include "sequencer/export/pattern_midi.h"

#include <cmath>

#include "model/state.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "sequencer/scheduler/timeline.h"

namespace norv {
namespace {

std::int64_t wholeTick(double tick) { return std::llround(tick); }

// Places a note from exact tick `from` to exact tick `to`.
void addNote(MidiSong& song, int key, double from, double to) {
    const std::int64_t start = wholeTick(from);
    // The length is the difference of two rounded ends, so adjoining notes meet exactly. From 10.5
    // to 50.4 gives 11 to 50, length 39; rounding the length itself would give 40 and overlap a
    // note starting at 50.
    song.notes.push_back({start, wholeTick(to) - start, key, kMidiVelocity});
}

// Appends one cycle of `scene` from exact tick `start`; returns the tick
// where the next cycle begins.
double appendCycle(const State& s, const Scene& scene, double start, MidiSong& song) {
    song.tempos.push_back({wholeTick(start), scene.bpm});
    const Audibility audible(*scene.mute, *scene.solo);
    const int rows = gridRowCount(s);
    double t = start;
    for (int step = 0; step < scene.stepCount; ++step) {
        for (int r = 0; r < rows; ++r) {
            const int key = State::noteOffset + r;
            if (key > 127 || !s.slices[r]->enabled || !audible(r)) continue;
            const StepState cell = stepAt(*scene.pattern, r, step);
            if (cell == StepState::Trigger) addNote(song, key, t, t + kTicksPerStep);
            if (cell == StepState::Flame) {
                const auto hits = flamHitTimes(t, kTicksPerStep);
                for (std::size_t k = 0; k < hits.size(); ++k)
                    addNote(song, key, hits[k], k + 1 < hits.size() ? hits[k + 1] : t + kTicksPerStep);
            }
        }
        // Swing moves the start of the next step only; the notes above keep their unswung length.
        t += intervalAfterStep(step, kTicksPerStep, s.swingAmount);
    }
    return t;
}

}  // namespace

MidiSong patternMidi(const State& s) {
    MidiSong song;
    // The cycle's end, not the last note's, so empty steps at the end still count.
    song.endTick = wholeTick(appendCycle(s, currentSceneOf(s), 0, song));
    return song;
}

MidiSong songMidi(const State& s) {
    MidiSong song;
    double t = 0;
    // With no filled scene `t` stays 0 and the song is empty.
    for (int sceneIdx : filledScenes(s)) t = appendCycle(s, s.scenes.at(sceneIdx), t, song);
    song.endTick = wholeTick(t);
    return song;
}

}  // namespace norv
