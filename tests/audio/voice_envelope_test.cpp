// What a slice voice sounds like: its envelope, its start time, pitch, loop
// mode and the fade-out of a stopped or replaced voice, rendered offline.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "voice_fixture.h"

namespace norv::test {
namespace {

struct EnvelopeCase {
    const char* name;
    int fadeIn, fadeOut;  // milliseconds as the slice holds them
    Envelope shape;       // relative to the voice's start, at level 0.5
};

void PrintTo(const EnvelopeCase& c, std::ostream* os) { *os << c.name; }

class EnvelopeShape : public VoiceTest, public ::testing::WithParamInterface<std::tuple<EnvelopeCase, bool>> {};

// A 0.25 s slice at volume 0.5, started now or scheduled for 0.5 s.
TEST_P(EnvelopeShape, FollowsTheSlicesFadesOnItsLength) {
    const auto& [c, scheduled] = GetParam();
    addSlice(0, 1024, c.fadeIn, c.fadeOut)->volume = 0.5;
    const double start = scheduled ? 0.5 : 0;
    playSlice(0, std::nullopt, scheduled ? std::optional<double>(0.5) : std::nullopt);
    const auto out = render();

    const std::size_t first = static_cast<std::size_t>(start * kRate);
    expectFrames(out.left, [&](std::size_t n) {
        if (n < first || n >= first + 1024) return 0.0;
        return sampleAt(n - first) * c.shape(timeOf(n) - start);
    }, c.name);
    expectFrames(out.right, [](std::size_t) { return 0.0; }, "right");
}

INSTANTIATE_TEST_SUITE_P(
    Voices, EnvelopeShape,
    ::testing::Combine(
        ::testing::Values(
            EnvelopeCase{"rise, hold, fall", 10, 20, {{{0, 0}, {0.01, 0.5}, {0.23, 0.5}, {0.25, 0}}}},
            // The fall begins before the voice does: it rises, then falls to 0 at the end.
            EnvelopeCase{"fade-out longer than the slice", 10, 500, {{{0, 0}, {0.01, 0.5}, {0.25, 0}}}},
            // Both events at the start: the later one wins, the level is there at once.
            EnvelopeCase{"fade-out as long as the slice", 10, 250, {{{0, 0.5}, {0.01, 0.5}, {0.25, 0}}}},
            EnvelopeCase{"fades of 0 read as 1 ms and 50 ms", 0, 0, {{{0, 0}, {0.001, 0.5}, {0.2, 0.5}, {0.25, 0}}}}),
        ::testing::Bool()),
    [](const auto& info) {
        std::string name = std::get<0>(info.param).name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name + (std::get<1>(info.param) ? "_scheduled" : "_now");
    });

TEST_F(VoiceTest, LevelIsVolumeOverrideTimesTheMasterVolumeReadAtTheStart) {
    addSlice(0, 1024)->mode = SliceMode::Loop;
    auto right = addSlice(0, 1024);
    right->mode = SliceMode::Loop;
    right->pan = 1;
    setMasterVolume(0.5);
    playSlice(0, 0.25);
    at(0.5, [] { setMasterVolume(1); });  // the sounding loop keeps its level
    at(0.75, [] { playSlice(1); });       // the next voice takes the new value
    const auto out = render();

    const Envelope first{{{0, 0}, {0.001, 0.125}}};
    expectFrames(out.left, [&](std::size_t n) { return sampleAt(n % 1024) * first(timeOf(n)); }, "first voice");
    const Envelope second{{{0.75, 0}, {0.751, 1}}};
    expectFrames(out.right, [&](std::size_t n) {
        return n < 3072 ? 0.0 : sampleAt((n - 3072) % 1024) * second(timeOf(n));
    }, "second voice");
}

TEST_F(VoiceTest, StartInThePastMeansNow) {
    addSlice(0, 1024)->volume = 0.5;
    at(0.25, [] { playSlice(0, std::nullopt, 0.1); });
    const auto out = render();
    const Envelope shape{{{0.25, 0}, {0.251, 0.5}, {0.45, 0.5}, {0.5, 0}}};
    expectFrames(out.left, [&](std::size_t n) {
        return n < 1024 || n >= 2048 ? 0.0 : sampleAt(n - 1024) * shape(timeOf(n));
    }, "left");
}

// Starting a sounding slice again fades the old voice over its own fade-out
// from the moment of the call, whenever the new voice is due.
TEST_F(VoiceTest, NewStartFadesTheOldVoiceOverItsOwnFadeOutFromTheCall) {
    for (const double newStart : {0.25, 0.5}) {
        SCOPED_TRACE(newStart);
        resetRecord();
        SetUp();
        auto slice = addSlice(0, 2048, 1, 100);
        slice->volume = 0.5;
        playSlice(0);
        at(0.25, [&] {
            slice->fadeOut = 10;  // the old voice keeps the 100 ms it started with
            playSlice(0, std::nullopt, newStart);
        });
        const auto out = render();

        const Envelope oldShape{{{0, 0}, {0.001, 0.5}, {0.25, 0.5}, {0.35, 0}}};
        const Envelope newShape{{{newStart, 0}, {newStart + 0.001, 0.5}, {newStart + 0.49, 0.5}, {newStart + 0.5, 0}}};
        const auto newFirst = static_cast<std::size_t>(newStart * kRate);
        expectFrames(out.left, [&](std::size_t n) {
            const double t = timeOf(n);
            const double oldVoice = t < 0.35 ? sampleAt(n) * oldShape(t) : 0.0;
            const double newVoice = n >= newFirst && n < newFirst + 2048 ? sampleAt(n - newFirst) * newShape(t) : 0.0;
            return oldVoice + newVoice;
        }, "left");
    }
}

TEST_F(VoiceTest, LoopRepeatsTheWholeSliceUntilStopped) {
    auto slice = addSlice(100, 356);  // 1/16 s
    slice->mode = SliceMode::Loop;
    slice->volume = 0.5;
    playSlice(0);
    bool registeredWithoutToken = false;
    at(1.0, [&] {
        auto voice = state.playingSources.find(VoiceKey{0});
        registeredWithoutToken = voice != state.playingSources.end() && !voice->second->token;
        stopSlice(0);
    });
    const auto out = render();

    EXPECT_TRUE(registeredWithoutToken);
    EXPECT_FALSE(state.playingSources.contains(VoiceKey{0}));
    const Envelope shape{{{0, 0}, {0.001, 0.5}, {1.0, 0.5}, {1.05, 0}}};
    expectFrames(out.left, [&](std::size_t n) {
        return timeOf(n) < 1.05 ? sampleAt(100 + n % 256) * shape(timeOf(n)) : 0.0;
    }, "left");
}

// A pitched slice plays all of its material, its envelope laid out on the
// pitched length (the slice's length / pitch): an octave down lasts twice
// as long, an octave up half as long, each with its whole fade-out.
struct PitchCase {
    const char* name;
    int semitones;
    double seconds;  // the pitched length of the 0.25 s slice
};

void PrintTo(const PitchCase& c, std::ostream* os) { *os << c.name; }

class PitchedVoice : public VoiceTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(PitchedVoice, PlaysTheWholeSliceWithItsFadesOnThePitchedLength) {
    const PitchCase& c = GetParam();
    auto slice = addSlice(0, 1024, 1, 20);
    slice->volume = 0.5;
    slice->pitch = std::exp2(c.semitones / 12.0);
    playSlice(0);
    const auto out = render();

    const double rate = c.semitones < 0 ? 0.5 : 2;
    const Envelope shape{{{0, 0}, {0.001, 0.5}, {c.seconds - 0.02, 0.5}, {c.seconds, 0}}};
    // The sample rises in a straight line, so reading between its frames
    // (and past the slice's last one, on the same slope) gives the line.
    const auto materialAt = [](double position) { return 0.25 + position / 65536; };
    expectFrames(out.left, [&](std::size_t n) {
        const double t = timeOf(n);
        return t < c.seconds ? materialAt(static_cast<double>(n) * rate) * shape(t) : 0.0;
    }, c.name);
}

INSTANTIATE_TEST_SUITE_P(Voices, PitchedVoice,
                         ::testing::Values(PitchCase{"OctaveDown", -12, 0.5}, PitchCase{"OctaveUp", 12, 0.125}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceTest, SliceCoveringNoFramesGivesNoVoiceAfterStoppingTheOldOne) {
    auto slice = addSlice(0, 1024);
    slice->mode = SliceMode::Loop;
    slice->volume = 0.5;
    playSlice(0);
    at(0.5, [&] {
        slice->end = slice->start;
        EXPECT_NO_THROW(playSlice(0));
        EXPECT_FALSE(state.playingSources.contains(VoiceKey{0}));
    });
    const auto out = render();
    const Envelope shape{{{0, 0}, {0.001, 0.5}, {0.5, 0.5}, {0.55, 0}}};
    expectFrames(out.left, [&](std::size_t n) {
        return timeOf(n) < 0.55 ? sampleAt(n % 1024) * shape(timeOf(n)) : 0.0;
    }, "left");
}

// Stopped before its scheduled start, a voice is never heard.
TEST_F(VoiceTest, VoiceStoppedBeforeItsStartStaysSilent) {
    addSlice(0, 1024);
    playSlice(0, std::nullopt, 0.5);
    at(0.46875, [] { stopSlice(0); });
    const auto out = render();
    expectFrames(out.left, [](std::size_t) { return 0.0; }, "left");
}

}  // namespace
}  // namespace norv::test
