// The offline render of the bar, sample for sample: a busy bar (32 slices,
// triggers and overlapping flams, pitches up and down, pans, fades, loop mode,
// a silent row and a disabled slice) must come out bit for bit as the render
// it was checked against when it was last known good. The fingerprints below
// were taken from that render; a change to how the graph is built or run that
// moves any sample by one bit changes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "audio/engine/audio_buffer.h"
#include "audio/effects/effect_chain.h"
#include "io/wav_encoder.h"
#include "model/effects_settings.h"
#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"

namespace norv::test {
namespace {

constexpr int kSlices = 32;

// FNV-1a over the bytes of `data`.
std::uint64_t fingerprint(const void* data, std::size_t bytes) {
    std::uint64_t hash = 1469598103934665603ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    return hash;
}

struct ReferenceCase {
    const char* name;
    unsigned channels;
    double rate;
    double bpm;
    std::uint64_t renderPrint;  // of the rendered floats
    std::uint64_t filePrint;    // of the WAV bytes after the effect chain
};

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << c.name; }

std::shared_ptr<engine::AudioBuffer> busySample(unsigned channels, double rate) {
    auto sample = engine::AudioBuffer::create(channels, static_cast<std::size_t>(2 * rate), rate);
    for (unsigned c = 0; c < channels; ++c) {
        float* x = sample->getChannelData(c);
        for (std::size_t i = 0; i < sample->length(); ++i) {
            const double n = static_cast<double>(i);
            x[i] = static_cast<float>(0.45 * std::sin(2 * std::numbers::pi * n / (37.0 + 11 * c)) +
                                      0.3 * std::sin(2 * std::numbers::pi * n / 5.3) * std::exp(-static_cast<double>(i % 4000) / 900.0));
        }
    }
    return sample;
}

LoopSnapshot busyBar(const ReferenceCase& c) {
    LoopSnapshot bar;
    bar.sample = busySample(c.channels, c.rate);
    bar.bpm = c.bpm;
    bar.masterVolume = 0.8;
    const double length = bar.sample->duration() / kSlices;
    for (int i = 0; i < kSlices; ++i) {
        Slice s;
        s.start = i * length;
        s.end = s.start + length * (0.6 + 0.4 * (i % 3) / 2.0);
        s.pitch = std::pow(2.0, ((i * 5) % 25 - 12) / 12.0);
        s.pan = (i % 9 - 4) / 4.0;
        s.volume = 0.15 + 0.05 * (i % 4);
        s.fadeIn = (i % 4) * 7;
        s.fadeOut = (i % 5) * 13;
        s.mode = i % 6 == 5 ? SliceMode::Loop : SliceMode::Shot;
        s.enabled = i != 17;
        bar.slices.push_back(s);
        LoopRow row;
        row.audible = i != 9;
        for (int step = 0; step < kLoopSteps; ++step) {
            const int k = (i * 7 + step * 3) % 11;
            row.steps[static_cast<std::size_t>(step)] = k < 3 ? StepState::Flame : k < 7 ? StepState::Trigger : StepState::Empty;
        }
        bar.rows.push_back(row);
    }
    bar.rows.push_back(std::nullopt);  // a pattern row beyond the slices
    return bar;
}

Effects allEffects() {
    Effects fx;
    fx.compressor = {4, 60, true};
    fx.overdrive = {40, 50, true};
    fx.decimator = {8, 40, true};
    fx.reverb = {ReverbMode::Long, 30, true};
    return fx;
}

class LoopRenderReference : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(LoopRenderReference, BusyBarRendersBitForBitAsBefore) {
    const ReferenceCase& c = GetParam();
    const std::vector<float> bar = renderLoop(busyBar(c));
    ASSERT_EQ(bar.size(), loopFrameCount(c.bpm, c.rate));
    // The bar sounds from its first step to its last.
    for (const std::size_t from : {std::size_t{0}, bar.size() / 2, bar.size() - bar.size() / 16}) {
        const auto peak = std::max_element(bar.begin() + static_cast<std::ptrdiff_t>(from),
                                           bar.begin() + static_cast<std::ptrdiff_t>(from + bar.size() / 16),
                                           [](float a, float b) { return std::abs(a) < std::abs(b); });
        ASSERT_GT(std::abs(*peak), 0.05f) << "silent from frame " << from;
    }
    EXPECT_EQ(fingerprint(bar.data(), bar.size() * sizeof(float)), c.renderPrint);

    std::vector<double> samples(bar.begin(), bar.end());
    runEffectChain(samples, allEffects(), c.rate);
    const ByteBuffer wav = encodeWavFile(samples, static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(fingerprint(wav.data(), wav.size()), c.filePrint);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopRenderReference,
                         ::testing::Values(ReferenceCase{"Stereo48k", 2, 48000, 120, 16692929478811797097ull, 11784073223458635197ull},
                                           ReferenceCase{"Mono44k", 1, 44100, 137, 6867105866087648042ull, 12438604207075618558ull}),
                         [](const ::testing::TestParamInfo<ReferenceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace norv::test
