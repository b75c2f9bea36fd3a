#pragma once
// The loop export over the program's record, with a sample of known signals,
// and what its file should hold worked out here from the laws of the sound
// path: each hit's slice frames (read at the slice's pitch, linearly
// interpolated; a reversed slice's last to first) under its envelope, the stereo panner's law, the mix-down of
// a stereo signal into one channel as 0.5 x (L + R), then the effect chain
// stage by stage, then 16-bit conversion.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "model/state.h"
#include "sequencer/export/loop_export.h"
#include "sequencer/scenes/scenes.h"
#include "support/scripted_dialogs.h"
#include "widgets/background_work.h"
#include "support/wait_until.h"

namespace norv::test {

// One hit the bar should hold: slice position and start in seconds.
struct ExpectedHit {
    int slice;
    double time;
};

inline double loopSignal(unsigned channel, std::size_t i) {
    const double n = static_cast<double>(i);
    if (channel == 0) return 0.5 * std::sin(2 * std::numbers::pi * n / 40) + 0.25 * std::sin(2 * std::numbers::pi * n / 13.7);
    return 0.6 * std::cos(2 * std::numbers::pi * n / 23);
}

// How long a hit sounds: the slice's length read at its pitch.
inline double pitchedSeconds(const Slice& slice) { return (slice.end - slice.start) / slice.pitch; }

// A hit's gain `tau` seconds after it starts: 0 rising to `level` over the
// fade-in, held, and falling to 0 at the slice's pitched length over the
// fade-out; with a fade-out longer than that the rise runs straight into the
// fall. (The cases keep the fade-in within the hit and before the fall.)
inline double envelopeAt(const Slice& slice, double level, double tau) {
    const double length = pitchedSeconds(slice);
    const double fadeIn = (slice.fadeIn > 0 ? slice.fadeIn : 1) / 1000.0;
    const double fadeOut = (slice.fadeOut > 0 ? slice.fadeOut : 50) / 1000.0;
    std::vector<std::pair<double, double>> points{{0, 0}, {fadeIn, level}};
    if (length - fadeOut >= 0) points.push_back({length - fadeOut, level});
    points.push_back({length, 0});
    if (tau < 0 || tau >= length) return 0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        const auto [t0, v0] = points[k - 1];
        const auto [t1, v1] = points[k];
        if (tau < t1) return t1 > t0 ? v0 + (v1 - v0) * (tau - t0) / (t1 - t0) : v1;
    }
    return 0;
}

// The panner's output mixed into one channel, for a mono or a stereo input.
inline double pannedToMono(double pan, double left, std::optional<double> right) {
    if (!right) {
        const double theta = (pan + 1) * std::numbers::pi / 4;
        return 0.5 * left * (std::cos(theta) + std::sin(theta));
    }
    double outL, outR;
    if (pan <= 0) {
        const double x = (pan + 1) * std::numbers::pi / 2;
        outL = left + *right * std::cos(x);
        outR = *right * std::sin(x);
    } else {
        const double x = pan * std::numbers::pi / 2;
        outL = left * std::cos(x);
        outR = *right + left * std::sin(x);
    }
    return 0.5 * (outL + outR);
}

// The rendered bar before effects: `frames` frames at the sample's rate.
inline std::vector<double> expectedBar(const engine::AudioBuffer& sample, const std::vector<Slice>& slices,
                                       const std::vector<ExpectedHit>& hits, double master, std::size_t frames) {
    const double rate = sample.sampleRate();
    const bool stereo = sample.numberOfChannels() == 2;
    // Between two frames, linearly; the frame after a loop's last is its first.
    const auto frameOf = [&](const Slice& s, unsigned c, double position) {
        const auto i = static_cast<std::size_t>(std::floor(position));
        const double f = position - static_cast<double>(i);
        const float* x = sample.getChannelData(c);
        const auto loopEnd = static_cast<std::size_t>(std::llround(s.end * rate));
        std::size_t after = i + 1;
        if (s.mode == SliceMode::Loop && after == loopEnd) after = static_cast<std::size_t>(std::llround(s.start * rate));
        const double next = after < sample.length() ? x[after] : 0.0;
        return (1 - f) * x[i] + f * next;
    };
    // A reversed slice: its frames floor(start * rate) .. ceil(end * rate),
    // last first, read from `position` frames into them. They are material of
    // their own: past their end a loop goes on from their first, anything
    // else continues the last slope.
    const auto reversedFrameOf = [&](const Slice& s, unsigned c, double position) {
        const auto first = static_cast<std::size_t>(std::floor(s.start * rate));
        const auto end = static_cast<std::size_t>(std::ceil(s.end * rate));
        const std::size_t length = end - first;
        const float* x = sample.getChannelData(c);
        const auto at = [&](std::size_t j) -> double { return end - 1 - j < sample.length() ? x[end - 1 - j] : 0.0; };
        const auto i = static_cast<std::size_t>(std::floor(position));
        const double f = position - static_cast<double>(i);
        if (f == 0) return at(i);
        const double next = i + 1 < length ? at(i + 1)
                            : s.mode == SliceMode::Loop ? at(0)
                            : i > 0 ? 2 * at(i) - at(i - 1)
                                    : at(i);
        return (1 - f) * at(i) + f * next;
    };
    std::vector<double> bar(frames, 0.0);
    for (const ExpectedHit& hit : hits) {
        const Slice& s = slices.at(static_cast<std::size_t>(hit.slice));
        const double soundFrames = pitchedSeconds(s) * rate;
        const auto first = static_cast<std::size_t>(std::llround(hit.time * rate));
        for (std::size_t n = first; n < frames; ++n) {
            const double k = static_cast<double>(n - first);
            // All of the slice's material, read at its pitch, then silence.
            if (k >= soundFrames) break;
            const double gain = envelopeAt(s, s.volume * master, k / rate);
            const auto material = [&](unsigned c) {
                return s.reverse ? reversedFrameOf(s, c, k * s.pitch) : frameOf(s, c, s.start * rate + k * s.pitch);
            };
            const std::optional<double> right = stereo ? std::optional<double>(gain * material(1)) : std::nullopt;
            bar[n] += pannedToMono(s.pan, gain * material(0), right);
        }
    }
    return bar;
}

// The effect chain's laws, stage by stage, for the settings the cases use.
inline void blend(std::vector<double>& x, const std::vector<double>& y, double mix) {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = x[i] * (1 - mix / 100) + y[i] * (mix / 100);
}

inline std::vector<double> effectsByLaw(std::vector<double> x, const Effects& fx, double rate) {
    if (fx.bypass) return x;
    std::vector<double> y(x.size());
    if (fx.compressor.enabled && fx.compressor.mix > 0 && fx.compressor.ratio > 1) {
        double squares = 0;
        for (double v : x) squares += v * v;
        const double rms = std::sqrt(squares / static_cast<double>(x.size()));
        const double g = rms > 0 ? 0.3 / rms : 1;
        const double c = (fx.compressor.ratio - 1) / 7;
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = x[i] * (1 + c * (g - 1));
        blend(x, y, fx.compressor.mix);
    }
    if (fx.overdrive.enabled && fx.overdrive.mix > 0) {
        const double k = 1 + fx.overdrive.drive / 100 * 10;
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::tanh(k * x[i]);
        blend(x, y, fx.overdrive.mix);
    }
    if (fx.decimator.enabled && fx.decimator.mix > 0) {
        const double levels = std::pow(2.0, fx.decimator.bits);
        for (std::size_t i = 0; i < x.size(); ++i) y[i] = std::floor(x[i] * levels + 0.5) / levels;
        blend(x, y, fx.decimator.mix);
    }
    if (fx.reverb.enabled && fx.reverb.mix > 0) {
        const bool isShort = fx.reverb.mode == ReverbMode::Short;
        const auto delay = static_cast<std::size_t>(std::floor((isShort ? 0.025 : 0.08) * rate));
        const double q = isShort ? 0.25 : 0.65;
        const int echoes = isShort ? 3 : 12;
        y = x;
        for (int e = 1; e <= echoes; ++e)
            for (std::size_t i = e * delay; i < x.size(); ++i) y[i] += x[i - e * delay] * std::pow(q, e);
        double peak = 0;
        for (double v : y) peak = std::max(peak, std::abs(v));
        if (peak > 1)
            for (double& v : y) v /= peak;
        blend(x, y, fx.reverb.mix);
    }
    return x;
}

// The 16-bit value a sample is written as.
inline std::int16_t pcmByLaw(double x) {
    if (std::isnan(x)) return 0;
    const double clipped = std::max(-1.0, std::min(1.0, x));
    return static_cast<std::int16_t>(clipped < 0 ? clipped * 32768 : clipped * 32767);
}

inline constexpr double kLoopRate = 8000;

// One second of loopSignal per channel.
inline std::shared_ptr<engine::AudioBuffer> signalSample(unsigned channels, double rate = kLoopRate) {
    auto sample = engine::AudioBuffer::create(channels, static_cast<std::size_t>(rate), rate);
    for (unsigned c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < sample->length(); ++i)
            sample->getChannelData(c)[i] = static_cast<float>(loopSignal(c, i));
    return sample;
}
inline SliceRef addSlice(double start, double end, double volume = 0.5, double pan = 0) {
    auto slice = std::make_shared<Slice>();
    slice->start = start;
    slice->end = end;
    slice->volume = volume;
    slice->pan = pan;
    state.slices.push_back(slice);
    return slice;
}
inline void setStep(int row, int step, StepState value) { (*currentPattern(state))[row][step] = value; }
// Hits of one pattern step, as the laws place them.
inline void addStepHits(std::vector<ExpectedHit>& hits, int slice, int step, StepState value) {
    const double d = 60.0 / currentSceneOf(state).bpm / 4;
    if (value == StepState::Trigger) hits.push_back({slice, step * d});
    if (value == StepState::Flame)
        for (int k = 0; k < 4; ++k) hits.push_back({slice, step * d + k * d / 4});
}
// Sets a step that sounds and adds its hits.
inline void soundingStep(std::vector<ExpectedHit>& hits, int row, int step, StepState value) {
    setStep(row, step, value);
    addStepHits(hits, row, step, value);
}
inline std::vector<Slice> sliceValues() {
    std::vector<Slice> values;
    for (const SliceRef& s : state.slices) values.push_back(*s);
    return values;
}

// The record reset to start values, scene 0 current, 120 BPM; every save
// answered with a file in a folder of the test's own.
class LoopExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        state = State{};
        makeSceneCurrent(state, 0);
        state.sampleName = "drums.wav";
    }
    void TearDown() override { state = State{}; }

    // Clicks Export, answers the save dialog and returns the file's bytes.
    QByteArray exportToFile(const QString& fileName = "loop.wav") {
        const std::size_t before = dialogs->saveRequests.size();
        dialogs->savePaths.push_back(dir.filePath(fileName));
        exportSequencerLoop();
        // The file is written off the window's thread after the dialog answers.
        EXPECT_TRUE(waitUntil([&] { return (dialogs->saveRequests.size() > before && !anyWorkRunning()) || !dialogs->notices.empty(); },
                              std::chrono::seconds(20)));
        EXPECT_TRUE(dialogs->notices.empty()) << dialogs->notices.front().toStdString();
        return readFile(dir.filePath(fileName));
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
    static std::vector<std::int16_t> pcmOf(const QByteArray& wav) {
        std::vector<std::int16_t> samples(wav.size() >= 44 ? static_cast<std::size_t>((wav.size() - 44) / 2) : 0);
        if (!samples.empty()) std::memcpy(samples.data(), wav.constData() + 44, samples.size() * 2);
        return samples;
    }

    // Checks a file against the bar the laws give (then the effects as they
    // now stand), within one step of 16 bits.
    void expectFileHolds(const QByteArray& wav, const std::vector<double>& bar) {
        const std::vector<double> processed = effectsByLaw(bar, state.effects, kLoopRate);
        const std::vector<std::int16_t> got = pcmOf(wav);
        ASSERT_EQ(got.size(), processed.size());
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t n = 0; n < got.size(); ++n) {
            const int off = std::abs(got[n] - pcmByLaw(processed[n]));
            if (off > worst) worst = off, worstAt = n;
        }
        EXPECT_LE(worst, 1) << "frame " << worstAt << ": got " << got[worstAt] << ", laws give "
                            << pcmByLaw(processed[worstAt]);
    }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
};

}  // namespace norv::test
