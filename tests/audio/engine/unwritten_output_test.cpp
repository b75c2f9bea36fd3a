// Gains and panners with one consumer hand their output to it without
// writing it, and sources playing frame for frame show their buffer's frames:
// every sample must come out as when each node writes its output.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "render_fixture.h"

namespace norv::engine::test {
namespace {

constexpr double kMixRate = 48000.0;
constexpr std::size_t kFrames = 2000;  // quanta whole and cut, ramps across their edges

// Noise-like frames with exact zeros of both signs among them, so a changed
// order of additions or a lost sign of zero shows in the bits.
std::shared_ptr<AudioBuffer> texture(std::size_t channels) {
    return makeBuffer(channels, 3000, kMixRate, [](std::size_t c, std::size_t i) {
        if (i % 97 == 5) return -0.0f;
        if (i % 89 == 7) return 0.0f;
        return static_cast<float>(std::sin(0.37 * static_cast<double>(i) + 1.3 * static_cast<double>(c)) * 0.6);
    });
}

// Connects a node to a second, silent-ended consumer when `tapped`: the node
// then has two consumers and writes its output.
using Tap = std::function<void(const std::shared_ptr<AudioNode>&)>;

struct Voice {
    std::size_t channels;  // of its buffer
    double start, rate;    // seconds, playback rate
    bool ramped;           // fades in and out, else a steady 0.7
};

std::shared_ptr<GainNode> playVoice(OfflineAudioContext& context, const Voice& v, const Tap& tap) {
    auto source = context.createBufferSource();
    source->setBuffer(texture(v.channels));
    source->playbackRate().setValue(static_cast<float>(v.rate));
    auto gain = context.createGain();
    if (v.ramped) {
        gain->gain().setValueAtTime(0.0f, v.start);
        gain->gain().linearRampToValueAtTime(0.9f, v.start + 0.004);
        gain->gain().linearRampToValueAtTime(0.0f, v.start + 0.03);
    } else {
        gain->gain().setValue(0.7f);
    }
    source->connect(gain);
    tap(gain);
    source->start(v.start);
    source->stop(v.start + 0.035);
    return gain;
}

struct Graph {
    const char* name;
    std::size_t outputChannels;
    std::function<void(OfflineAudioContext&, const Tap&)> build;
};

// Two slices' voices, each slice through a panner of its own (`pan`, and
// half as far the other way), as the loop export lays them out.
void pannedVoices(OfflineAudioContext& c, const Tap& tap, std::size_t channels, float pan, bool automated) {
    for (const float slicePan : {pan, -pan / 2}) {
        auto panner = c.createStereoPanner();
        if (automated) {
            panner->pan().setValueAtTime(-1.0f, 0);
            panner->pan().linearRampToValueAtTime(1.0f, 0.04);
        } else {
            panner->pan().setValue(slicePan);
        }
        panner->connect(c.destination());
        tap(panner);
        for (double start : {0.0, 0.0021, 0.0063, 0.0107})
            playVoice(c, {channels, start + (slicePan == pan ? 0 : 0.0013), 1.0, true}, tap)->connect(panner);
    }
}

const Graph kGraphs[] = {
    {"StereoVoicesPannedLeftIntoMono", 1, [](auto& c, auto& tap) { pannedVoices(c, tap, 2, -0.4f, false); }},
    {"StereoVoicesPannedRightIntoMono", 1, [](auto& c, auto& tap) { pannedVoices(c, tap, 2, 0.6f, false); }},
    {"StereoVoicesPannedIntoStereo", 2, [](auto& c, auto& tap) { pannedVoices(c, tap, 2, -0.7f, false); }},
    {"MonoVoicesPannedIntoMono", 1, [](auto& c, auto& tap) { pannedVoices(c, tap, 1, 0.3f, false); }},
    {"MonoVoicesPannedIntoStereo", 2, [](auto& c, auto& tap) { pannedVoices(c, tap, 1, 0.3f, false); }},
    {"AutomatedPanIntoMono", 1, [](auto& c, auto& tap) { pannedVoices(c, tap, 2, 0, true); }},
    {"PannersIntoFourChannels", 4,
     [](auto& c, auto& tap) {
         pannedVoices(c, tap, 2, -0.2f, false);
         pannedVoices(c, tap, 1, 0.9f, false);
     }},
    {"MonoGainsUpmixedIntoStereo", 2,
     [](auto& c, auto& tap) {
         for (double start : {0.0, 0.003, 0.005})
             playVoice(c, {1, start, 1.0, true}, tap)->connect(c.destination());
     }},
    {"StereoGainsDownmixedIntoMono", 1,
     [](auto& c, auto& tap) {
         playVoice(c, {2, 0.001, 1.0, true}, tap)->connect(c.destination());
         playVoice(c, {2, 0.002, 1.0, false}, tap)->connect(c.destination());
     }},
    {"PitchedAndSteadyVoices", 2,
     [](auto& c, auto& tap) {
         playVoice(c, {2, 0.0, 1.5, true}, tap)->connect(c.destination());
         playVoice(c, {2, 0.0013, 0.75, false}, tap)->connect(c.destination());
         playVoice(c, {2, 0.004, 1.0, false}, tap)->connect(c.destination());
     }},
    {"GainIntoGain", 2,
     [](auto& c, auto& tap) {
         auto outer = c.createGain();
         outer->gain().setValueAtTime(0.5f, 0);
         outer->gain().linearRampToValueAtTime(1.5f, 0.03);
         outer->connect(c.destination());
         tap(outer);
         playVoice(c, {2, 0.0, 1.0, true}, tap)->connect(outer);
     }},
    {"GainOverTwoSources", 2,
     [](auto& c, auto& tap) {
         auto shared = c.createGain();
         shared->gain().setValue(0.8f);
         shared->connect(c.destination());
         tap(shared);
         playVoice(c, {2, 0.0, 1.0, true}, tap)->connect(shared);
         playVoice(c, {1, 0.002, 1.0, true}, tap)->connect(shared);
     }},
};

std::vector<std::vector<std::uint32_t>> render(const Graph& graph, bool tapped) {
    OfflineAudioContext context(graph.outputChannels, kFrames, kMixRate);
    std::vector<std::shared_ptr<AudioNode>> taps;
    const Tap tap = [&](const std::shared_ptr<AudioNode>& node) {
        if (!tapped) return;
        taps.push_back(context.createGain());
        node->connect(taps.back());
    };
    graph.build(context, tap);
    const auto rendered = context.startRendering();
    std::vector<std::vector<std::uint32_t>> bits(graph.outputChannels, std::vector<std::uint32_t>(kFrames));
    for (std::size_t c = 0; c < graph.outputChannels; ++c)
        std::memcpy(bits[c].data(), rendered->getChannelData(c), kFrames * sizeof(float));
    return bits;
}

class UnwrittenOutput : public ::testing::TestWithParam<Graph> {};

TEST_P(UnwrittenOutput, SumsBitForBitAsWrittenOutputs) {
    const auto unwritten = render(GetParam(), false);
    const auto written = render(GetParam(), true);
    bool sounds = false;
    for (std::size_t c = 0; c < unwritten.size(); ++c) {
        for (std::size_t i = 0; i < kFrames; ++i) {
            ASSERT_EQ(unwritten[c][i], written[c][i]) << "channel " << c << ", frame " << i;
            sounds |= (unwritten[c][i] & 0x7fffffffu) != 0;
        }
    }
    EXPECT_TRUE(sounds);
}

INSTANTIATE_TEST_SUITE_P(Graphs, UnwrittenOutput, ::testing::ValuesIn(kGraphs),
                         [](const ::testing::TestParamInfo<Graph>& info) { return info.param.name; });

// The loop export's shape, against the laws: two stereo voices with fades
// through one steady panner into a mono output.
TEST(UnwrittenOutput, PannedVoicesMixDownAsTheLawsSay) {
    constexpr double kRateHere = 8000.0;
    constexpr std::size_t kLength = 700;
    auto frames = makeBuffer(2, kLength, kRateHere, [](std::size_t c, std::size_t i) {
        return static_cast<float>((c ? -0.25 : 0.5) * std::cos(0.02 * static_cast<double>(i)));
    });
    OfflineAudioContext context(1, kLength, kRateHere);
    auto panner = context.createStereoPanner();
    panner->pan().setValue(-0.5f);
    panner->connect(context.destination());
    const double starts[] = {0.0, 150 / kRateHere};
    for (double start : starts) {
        auto source = context.createBufferSource();
        source->setBuffer(frames);
        auto gain = context.createGain();
        gain->gain().setValueAtTime(0.0f, start);
        gain->gain().linearRampToValueAtTime(1.0f, start + 400 / kRateHere);
        source->connect(gain);
        gain->connect(panner);
        source->start(start);
    }
    const auto out = channelOf(*context.startRendering());
    // Pan -0.5 on a stereo input: L = inL + inR·cos(x·π/2), R = inR·sin(x·π/2), x = 0.5.
    const double x = 0.5 * std::numbers::pi / 2;
    for (std::size_t n = 0; n < kLength; ++n) {
        double inL = 0, inR = 0;
        for (double start : starts) {
            const auto first = static_cast<std::size_t>(std::llround(start * kRateHere));
            if (n < first) continue;
            const std::size_t k = n - first;
            const double g = std::min(1.0, static_cast<double>(k) / 400.0);
            inL += g * frames->getChannelData(0)[k];
            inR += g * frames->getChannelData(1)[k];
        }
        const double expected = 0.5 * (inL + inR * std::cos(x)) + 0.5 * (inR * std::sin(x));
        ASSERT_NEAR(out[n], expected, 1e-5) << "frame " << n;
    }
}

// Whole quanta of a looped buffer are shown, the quanta the loop cuts are
// copied: each frame is still the one the playhead is on.
TEST(UnwrittenOutput, ALoopedSourceShowsAndCopiesItsFramesInTurn) {
    constexpr std::size_t kLoop = 300, kLength = 1500;
    OfflineAudioContext context(1, kLength, kRate);
    auto source = context.createBufferSource();
    source->setBuffer(countingBuffer(kLoop));
    source->setLoop(true);
    source->connect(context.destination());
    source->start(0);
    const auto out = channelOf(*context.startRendering());
    for (std::size_t n = 0; n < kLength; ++n) ASSERT_EQ(out[n], static_cast<float>(n % kLoop + 1)) << "frame " << n;
}

}  // namespace
}  // namespace norv::engine::test
