/*
 * Copies the current scene out of the record into a snapshot, then turns that snapshot into timed
 * hits. Slices and rows are filled side by side, one entry each per slice, so an index means the
 * same slice in both. The hits are worked out from the snapshot alone, without the live record.
 */
#include "sequencer/export/loop_bar.h"

#include <cmath>

#include "model/state.h"
#include "model/tempo_stretch.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv {

LoopSnapshot takeLoopSnapshot(const State& s) {
    LoopSnapshot snapshot;
    snapshot.sample = s.audioBuffer;
    snapshot.bpm = currentSceneOf(s).bpm;
    snapshot.masterVolume = s.masterVolume;
    snapshot.stretch = stretchRatio(s, currentSceneOf(s).bpm);
    const Audibility audible(s);
    const PatternMap& pattern = *currentPattern(s);
    for (std::size_t i = 0; i < s.slices.size(); ++i) {
        const int position = static_cast<int>(i);
        snapshot.slices.push_back(*s.slices[i]);
        if (!pattern.contains(position)) {
            // The empty entry keeps the rows in line with the slices; skipping it would shift
            // every later row onto the wrong slice.
            snapshot.rows.emplace_back();
            continue;
        }
        LoopRow row;
        row.audible = audible(position);
        for (int step = 0; step < kLoopSteps; ++step) row.steps[step] = stepAt(pattern, position, step);
        snapshot.rows.emplace_back(row);
    }
    return snapshot;
}

double loopStepSeconds(double bpm) { return 60.0 / bpm / 4.0; }

// At 44100 Hz, 120 bpm gives exactly 88200 frames, while 130 bpm gives 81415.4, rounded up to
// 81416. The tempo must be above 0.
std::size_t loopFrameCount(double bpm, double sampleRate) {
    // 16 steps of 15 / bpm seconds: 240 / bpm. Formed as one division so
    // that a whole number of frames comes out exact and is not rounded up.
    return static_cast<std::size_t>(std::ceil(240.0 * sampleRate / bpm));
}

std::vector<LoopHit> loopHits(const LoopSnapshot& snapshot) {
    const double step = loopStepSeconds(snapshot.bpm);
    std::vector<LoopHit> hits;
    for (int s = 0; s < kLoopSteps; ++s) {
        const double t = s * step;
        for (std::size_t i = 0; i < snapshot.rows.size(); ++i) {
            const std::optional<LoopRow>& row = snapshot.rows[i];
            if (!row || !row->audible) continue;
            const int position = static_cast<int>(i);
            switch (row->steps[s]) {
                case StepState::Trigger:
                    hits.push_back({position, t});
                    break;
                case StepState::Flame:
                    // At 120 bpm a step lasts 0.125 s, so the hits fall 0, 0.03125, 0.0625 and
                    // 0.09375 s after t. The next row's hit at t is added after these, so the list
                    // is not strictly in time order.
                    for (int k = 0; k < kFlamHits; ++k) hits.push_back({position, t + k * step / kFlamHits});
                    break;
                case StepState::Empty:
                    break;
            }
        }
    }
    return hits;
}

}  // namespace norv
