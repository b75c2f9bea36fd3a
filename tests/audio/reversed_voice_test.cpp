// A reversed slice, rendered offline: its frames last to first, shaped by
// the same envelope at the same pitch as a slice played forwards, from a
// slice voice and from a sampler voice.
#include <gtest/gtest.h>

#include <string>

#include "playing/slice_playing.h"
#include "voice_fixture.h"

namespace norv::test {
namespace {

constexpr double kLsb = 1.0 / 32768;

struct ReversedCase {
    const char* name;
    bool sampler;
    int note;      // the sampler's note
    double pitch;  // the slice's own
};

void PrintTo(const ReversedCase& c, std::ostream* os) { *os << c.name; }

class ReversedVoice : public VoiceTest, public ::testing::WithParamInterface<ReversedCase> {};

// Frames [512, 1536) of the sample, 0.25 s, at volume 0.5 with fades of 10
// and 20 ms, started at 0.125 s.
TEST_P(ReversedVoice, PlaysTheFramesLastToFirstThroughTheEnvelope) {
    const ReversedCase& c = GetParam();
    constexpr std::size_t kFirst = 512, kEnd = 1536;
    constexpr double kStart = 0.125;
    const SliceRef slice = addSlice(kFirst, kEnd, 10, 20);
    slice->volume = 0.5;
    slice->pitch = c.pitch;
    slice->reverse = true;
    if (c.sampler)
        playSliceSampler(0, c.note, kStart);
    else
        playSlice(0, std::nullopt, kStart);
    const auto out = render();

    const double rate = c.pitch * (c.sampler ? std::exp2((c.note - 60) / 12.0) : 1);
    const double length = (kEnd - kFirst) / kRate / rate;  // output seconds the material lasts
    const Envelope shape{{{0, 0}, {0.01, 0.5}, {length - 0.02, 0.5}, {length, 0}}};
    const auto startFrame = static_cast<std::size_t>(kStart * kRate);
    expectFrames(out.left, [&](std::size_t n) {
        if (n < startFrame) return 0.0;
        const double read = (n - startFrame) * rate;  // whole frames for the rates here
        if (read >= kEnd - kFirst) return 0.0;
        const std::size_t source = kEnd - 1 - static_cast<std::size_t>(read);
        return sampleAt(source) * shape(timeOf(n) - kStart);
    }, c.name, kLsb);
}

INSTANTIATE_TEST_SUITE_P(Voices, ReversedVoice,
                         ::testing::Values(ReversedCase{"slice", false, 60, 1},
                                           ReversedCase{"slice_an_octave_up", false, 60, 2},
                                           ReversedCase{"sampler_middle_C", true, 60, 1},
                                           ReversedCase{"sampler_an_octave_up", true, 72, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Switched while it sounds, a voice goes on as it started, as for any other
// setting of the slice; the next start plays the other way.
TEST_F(VoiceTest, FlippingReverseIsHeardFromTheNextStart) {
    const SliceRef slice = addSlice(0, 1024);
    slice->mode = SliceMode::Loop;
    playSlice(0);
    at(0.25, [slice] { slice->reverse = true; });
    at(0.5, [] { playSlice(0); });
    const auto out = render();

    // Before the restart, the loop forwards; after it (past the old voice's
    // 50 ms fade and the new one's 1 ms rise), frames last to first.
    for (std::size_t n = 8; n < 2048; ++n) ASSERT_NEAR(out.left[n], sampleAt(n % 1024), kLsb) << n;
    for (std::size_t n = 2048 + 256; n < out.left.size(); ++n)
        ASSERT_NEAR(out.left[n], sampleAt(1023 - (n - 2048) % 1024), kLsb) << n;
}

}  // namespace
}  // namespace norv::test
