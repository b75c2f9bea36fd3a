// The two detectors measured on labelled synthetic loops: an onset counts as
// found when a detected onset lies within 10 ms of it, each detected onset
// matching one labelled onset at most.
#include "editor/spectral_onsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

#include "audio/engine/audio_buffer.h"
#include "editor/editor_actions.h"
#include "editor/transient_detection.h"
#include "model/state.h"

using namespace norv;

namespace {

// The loops are written at this rate and the detectors are given the same one, so label times and
// detected times are comparable.
constexpr double kRate = 48000;
constexpr double kTolerance = 0.010;

// A test signal with the times at which its hits were placed, so the right answer is known from
// construction.
struct Loop {
    std::string name;
    std::vector<float> samples;
    std::vector<double> onsets;  // seconds
};

// Mixes voices into one buffer. The generator has a fixed seed and runs on from one burst to the
// next, so bursts differ within a loop but a run can be repeated exactly.
class LoopWriter {
public:
    explicit LoopWriter(double seconds, unsigned seed) : samples_(static_cast<std::size_t>(seconds * kRate)), noise_(seed) {}

    // A kick: a sine gliding from 120 Hz to 50 Hz, decaying over `decay` seconds.
    void kick(double at, double level, double decay = 0.25) {
        // The pitch changes with each sample, so the phase is summed up step by step: 120 Hz at
        // the start, about 76 Hz after 0.03 s.
        double phase = 0;
        // After six decay times the level is down to e^-6, about 0.0025, so cutting the voice
        // there makes no click that could pass for an onset.
        add(at, decay * 6, [&](double t) {
            phase += 2 * std::numbers::pi * (50 + 70 * std::exp(-t / 0.03)) / kRate;
            return level * std::sin(phase) * std::exp(-t / decay);
        });
    }
    // A noise burst; `bright` takes the difference of neighbours (a hat or a cymbal).
    void noise(double at, double level, double decay, bool bright) {
        // Subtracting the previous value weakens the low frequencies, which makes the noise
        // bright.
        double last = 0;
        add(at, decay * 6, [&](double t) {
            const double white = uniform_(noise_);
            const double value = bright ? white - last : white;
            last = white;
            return level * value * std::exp(-t / decay);
        });
    }
    // A plucked tone.
    void pluck(double at, double level, double hz) {
        add(at, 1.2, [&](double t) { return level * std::sin(2 * std::numbers::pi * hz * t) * std::exp(-t / 0.2); });
    }

    Loop done(std::string name, std::vector<double> onsets) { return {std::move(name), samples_, std::move(onsets)}; }

private:
    // Adds to what is already in the buffer, so voices overlap. The voice is called once per
    // sample in time order, which the running phase and the noise difference rely on; `at` must
    // not be negative.
    template <class Voice>
    void add(double at, double seconds, Voice voice) {
        const auto first = static_cast<std::size_t>(std::llround(at * kRate));
        // A tail beyond the buffer is dropped: the last pluck starts at 0.1 + 11 * 0.33 = 3.73 s
        // and would run to 4.93 s in a loop of 4.2 s.
        for (std::size_t i = 0; i < seconds * kRate && first + i < samples_.size(); ++i)
            samples_[first + i] += static_cast<float>(voice(i / kRate));
    }

    std::vector<float> samples_;
    std::mt19937 noise_;
    std::uniform_real_distribution<double> uniform_{-1, 1};
};

// Seconds per step at 120 BPM in sixteenths.
constexpr double kStep = 0.125;

std::vector<Loop> labelledLoops() {
    std::vector<Loop> loops;
    {  // kick, snare and hats, every hit on a labelled eighth or quarter
        LoopWriter w(4.2, 1);
        std::vector<double> onsets;
        // Steps of two sixteenths give 16 hits 0.25 s apart: kick at 0.05, hat at 0.3, snare at
        // 0.55, hat at 0.8, and so on.
        for (int step = 0; step < 32; step += 2) {
            const double at = 0.05 + step * kStep;
            if (step % 8 == 0) w.kick(at, 0.8);
            else if (step % 8 == 4) w.noise(at, 0.5, 0.08, false);
            else w.noise(at, 0.25, 0.02, true);
            onsets.push_back(at);
        }
        loops.push_back(w.done("drums", onsets));
    }
    {  // soft kicks under a long cymbal
        LoopWriter w(4.2, 2);
        // With a decay of 3 s the cymbal rings until the loop ends and covers the kicks. It is the
        // first labelled onset itself, so the kicks begin at beat 1.
        w.noise(0.05, 0.4, 3, true);
        std::vector<double> onsets{0.05};
        for (int beat = 1; beat < 16; ++beat) {
            const double at = 0.05 + beat * 0.25;
            w.kick(at, 0.25, 0.15);
            onsets.push_back(at);
        }
        loops.push_back(w.done("kicks under a cymbal", onsets));
    }
    {  // plucked tones of changing level and pitch, with room noise
        LoopWriter w(4.2, 3);
        // The huge decay time keeps the noise level constant over the loop. It gets no label, so
        // detecting it counts against precision.
        w.noise(0, 0.01, 1e9, false);
        std::vector<double> onsets;
        const double hz[] = {220, 330, 262, 392, 294, 440, 247, 349};
        for (int k = 0; k < 12; ++k) {
            const double at = 0.1 + k * 0.33;
            w.pluck(at, 0.2 + 0.05 * (k % 4), hz[k % 8]);
            onsets.push_back(at);
        }
        loops.push_back(w.done("plucks", onsets));
    }
    return loops;
}

// Counts can be added up over several loops; a total then weighs each onset equally and not each
// loop.
struct Score {
    int found = 0;
    int detected = 0;
    int labelled = 0;
    void add(const std::vector<double>& labels, const std::vector<double>& detections) {
        std::vector<bool> used(detections.size(), false);
        for (double label : labels) {
            for (std::size_t d = 0; d < detections.size(); ++d) {
                // A detection is used up by the label it matches. With a label at 0.300 and
                // detections at 0.295 and 0.305, the first is found and the second remains a false
                // one.
                if (!used[d] && std::fabs(detections[d] - label) <= kTolerance) {
                    used[d] = true;
                    ++found;
                    break;
                }
            }
        }
        detected += static_cast<int>(detections.size());
        labelled += static_cast<int>(labels.size());
    }
    double precision() const { return detected ? double(found) / detected : 0; }
    double recall() const { return labelled ? double(found) / labelled : 0; }
    // The harmonic mean of both rates: 16 labels all found among 20 detections give P 0.8, R 1 and
    // F 0.889. With nothing found the division would be 0 / 0, hence the guard.
    double f() const { return found ? 2 * precision() * recall() / (precision() + recall()) : 0; }
};

// This detector returns slices, so the start of a slice is taken as its onset. Both detectors get
// the same sensitivity.
std::vector<double> thresholdOnsets(const Loop& loop) {
    std::vector<double> onsets;
    for (const SliceRef& s : findTransientSlices(loop.samples.data(), loop.samples.size(), kRate, kSensitivityStart))
        onsets.push_back(s->start);
    return onsets;
}

std::vector<double> spectralOnsets(const Loop& loop) {
    return findSpectralOnsets(loop.samples.data(), loop.samples.size(), kRate, kSensitivityStart);
}

void print(const char* detector, const std::string& loop, const Score& s) {
    std::printf("%-10s %-22s P %.3f  R %.3f  F %.3f  (%d of %d found, %d detected)\n", detector, loop.c_str(),
                s.precision(), s.recall(), s.f(), s.found, s.labelled, s.detected);
}

}  // namespace

TEST(SpectralOnsets, FindsTheLabelledOnsetsOfEveryLoopWithin10Ms) {
    Score spectralAll, thresholdAll;
    for (const Loop& loop : labelledLoops()) {
        Score spectral, threshold;
        spectral.add(loop.onsets, spectralOnsets(loop));
        threshold.add(loop.onsets, thresholdOnsets(loop));
        print("Spectral", loop.name, spectral);
        print("Threshold", loop.name, threshold);
        spectralAll.add(loop.onsets, spectralOnsets(loop));
        thresholdAll.add(loop.onsets, thresholdOnsets(loop));
        // The 0.9 limit applies to the spectral detector alone; the threshold detector serves as
        // the baseline that it has to beat in the total.
        EXPECT_GE(spectral.f(), 0.9) << loop.name;
    }
    print("Spectral", "all", spectralAll);
    print("Threshold", "all", thresholdAll);
    EXPECT_GT(spectralAll.f(), thresholdAll.f());
}

TEST(SpectralOnsets, SilenceAndShortInputGiveNoOnsets) {
    const std::vector<float> silence(48000, 0.0f);
    EXPECT_TRUE(findSpectralOnsets(silence.data(), silence.size(), kRate, 1).empty());
    // 100 samples are about 2 ms.
    EXPECT_TRUE(findSpectralOnsets(silence.data(), 100, kRate, 0.5).empty());
}

TEST(SpectralOnsets, EachOnsetStartsASliceThatEndsAtTheNext) {
    const std::vector<SliceRef> slices = slicesFromOnsets({0.5, 1.25, 3}, 4);
    ASSERT_EQ(slices.size(), 3u);
    EXPECT_EQ(slices[0]->start, 0.5);
    EXPECT_EQ(slices[0]->end, 1.25);
    // The last onset has no successor, so its slice runs to the given length of 4 s.
    EXPECT_EQ(slices[2]->end, 4);
}

// Uses the shared editor state and resets it before and after, so that nothing leaks between
// tests.
TEST(SpectralOnsets, OnsetsOfASampleThatWasReplacedMeanwhileChangeNothing) {
    state = State{};
    // Both buffers have the same format and length, so they can only be told apart by identity.
    const auto found = engine::AudioBuffer::create(1, 48000, kRate);
    state.audioBuffer = engine::AudioBuffer::create(1, 48000, kRate);
    state.slices = {std::make_shared<Slice>()};
    adoptSpectralOnsets(found, {0.1, 0.5});
    EXPECT_EQ(state.slices.size(), 1u);
    adoptSpectralOnsets(state.audioBuffer, {0.1, 0.5});
    ASSERT_EQ(state.slices.size(), 2u);
    // The second slice runs to the end of the sample, 48000 / 48000 = 1 s.
    EXPECT_EQ(state.slices[1]->end, 1.0);
    state = State{};
}
