// Many generated projects, each saved, loaded and saved again through the
// program's own paths: every one loads, and the second document is the first.
#include <gtest/gtest.h>

#include <random>

#include "project_fixture.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/scenes/scenes.h"
#include "zip_bytes_fixture.h"

namespace norv::test {
namespace {

// All projects run inside one test and draw from one random sequence, so raising this count adds
// projects at the end and leaves the earlier ones as they were.
constexpr int kProjects = 60;

// Fills the global record with random but valid values, while the base class supplies the saving,
// loading and resetting. Everything is drawn from the one generator, so an extra draw anywhere
// changes every value that comes after it.
class GeneratedProjects : public ProjectTest {
protected:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    int whole(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(random); }

    // Edges anywhere in the sample, at its very end, or reversed.
    SliceRef slice(double duration) {
        // The clamps matter for short samples: the shortest, 200 frames at 16000 Hz, lasts 0.0125
        // s, so taking up to 0.2 s off its end would go below 0, and adding up to 0.5 s to a start
        // would pass the end.
        auto s = std::make_shared<Slice>();
        switch (whole(0, 3)) {
            case 0:
                s->start = uniform(0, duration);
                s->end = std::min(duration, s->start + uniform(0.01, 0.5));
                break;
            case 1:
                s->start = std::max(0.0, duration - uniform(0.01, 0.2));
                s->end = duration;
                break;
            // A slice of no length, sitting exactly on the sample's end.
            case 2: s->start = s->end = duration; break;
            default:
                s->end = uniform(0, duration);
                s->start = uniform(s->end, duration);
        }
        // Whole semitones turned into a ratio: -24 gives 0.25, 0 gives 1 and 24 gives 4.
        s->pitch = std::exp2(whole(-24, 24) / 12.0);
        s->volume = whole(0, 20) * 0.05;
        s->pan = whole(-10, 10) / 10.0;
        s->enabled = chance(0.8);
        s->mode = chance(0.5) ? SliceMode::Shot : SliceMode::Loop;
        s->fadeIn = whole(0, 100);
        s->fadeOut = whole(0, 200);
        s->expanded = chance(0.5);
        s->reverse = chance(0.3);
        // As a slice read from a document that left members out.
        for (SliceMember m : {SliceMember::Pitch, SliceMember::Volume, SliceMember::Pan, SliceMember::Enabled,
                              SliceMember::Mode, SliceMember::FadeIn, SliceMember::FadeOut})
            if (chance(0.2)) s->markAbsent(m);
        return s;
    }

    // Rows for positions with and without slices, steps the grid shows and beyond.
    PatternMap pattern(int slices) {
        PatternMap p;
        const int rows = whole(0, 12);
        for (int r = 0; r < rows; ++r) {
            // Without slices the upper bound would be -1, and the distribution needs low <= high,
            // hence the max. Looking the row up also creates it, so a row that then draws 0 steps
            // stays in the map empty. The same row may be drawn twice and simply gathers more
            // steps.
            StepRow& row = p[chance(0.7) ? whole(0, std::max(0, slices - 1)) : whole(slices, 5000)];
            const int steps = whole(0, 40);
            for (int k = 0; k < steps; ++k)
                row[chance(0.8) ? whole(0, 31) : whole(32, 100000)] = static_cast<StepState>(whole(0, 2));
        }
        return p;
    }

    // Flags on and off, for positions with and without slices.
    FlagMap flags(int slices) {
        FlagMap f;
        const int count = whole(0, 6);
        // A flag that is off is stored as an entry with false, which is not the same map as one
        // without the entry; both kinds have to come back.
        for (int i = 0; i < count; ++i) f[chance(0.8) ? whole(0, slices + 2) : whole(0, 100000)] = chance(0.6);
        return f;
    }

    Effects effects() {
        Effects e;
        e.compressor = {whole(10, 80) / 10.0, static_cast<double>(whole(0, 100)), chance(0.5)};
        e.overdrive = {static_cast<double>(whole(0, 100)), static_cast<double>(whole(0, 100)), chance(0.5)};
        e.decimator = {static_cast<double>(whole(2, 16)), static_cast<double>(whole(0, 100)), chance(0.5)};
        e.reverb = {chance(0.5) ? ReverbMode::Short : ReverbMode::Long, whole(0, 100) * 0.5, chance(0.5)};
        e.bypass = chance(0.3);
        return e;
    }

    // The sample comes first because the slice edges are drawn within its duration, and the slice
    // count comes before the scenes because rows and flags are placed relative to it.
    void generate() {
        // At the fixture's 16000 Hz this is 0.0125 s to 1.25 s.
        const auto frames = static_cast<std::size_t>(whole(200, 20000));
        const char* names[] = {"loop.wav", "bätida (1).mp3", "averyveryve(...).wav", "take", "a.b.c.flac"};
        useSample(makeSample(frames, whole(1, 2)), names[whole(0, 4)]);
        const double duration = state.audioBuffer->duration();
        state.slices.clear();
        const int count = whole(0, 12);
        for (int i = 0; i < count; ++i) state.slices.push_back(slice(duration));
        // Every scene its own, any of them current.
        for (Scene& scene : state.scenes) {
            // Fresh maps for each scene, so that no two scenes share one and a mix-up between
            // scenes shows in the document.
            scene.pattern = std::make_shared<PatternMap>(pattern(count));
            scene.mute = std::make_shared<FlagMap>(flags(count));
            scene.solo = std::make_shared<FlagMap>(flags(count));
            scene.stepCount = kStepCounts[whole(0, static_cast<int>(std::size(kStepCounts)) - 1)];
            scene.bpm = whole(40, 300);
        }
        state.currentScene = whole(0, kSceneCount - 1);
        // One time in five exactly 0 or 1, the ends of the range, which a continuous draw would
        // hardly ever hit.
        state.masterVolume = chance(0.2) ? whole(0, 1) : uniform(0, 1);
        state.swingAmount = whole(0, 100);
        state.effects = effects();
        state.multiTempoSlices.clear();
        // Runs three positions past the last slice, so slots that point at no slice are covered
        // too, even in a project with no slices.
        for (int position = 0; position < count + 3; ++position)
            if (chance(0.6))
                state.multiTempoSlices.push_back(
                    {position, static_cast<double>(whole(10, 300)), static_cast<double>(whole(0, 100)), chance(0.5),
                     std::nullopt});
        // From 40.0 to 300.0 in tenths. When the draw fails the value already in the record stays,
        // which from the second project on is whatever the previous load left.
        if (chance(0.5)) state.sourceBpm = whole(400, 3000) / 10.0;
        state.stretchToTempo = chance(0.5);
    }

    // The fixed seed makes a failing project number come up again with the same contents on the
    // next run.
    std::mt19937 random{20261219};
};

// The documents are compared as text, so a member that is dropped, reordered or rounded
// differently on the way through the record makes the test fail, without a list of members to keep
// up to date here.
TEST_F(GeneratedProjects, EachLoadsAndSavesBackTheSameDocument) {
    for (int n = 0; n < kProjects; ++n) {
        SCOPED_TRACE("project " + std::to_string(n));
        generate();
        // Read before the reset below, which drops the sample.
        const std::size_t channels = state.audioBuffer->numberOfChannels();
        const ByteBuffer archive = save();
        const std::string first = storedEntryText(archive, "project.json");
        // Without this the load would run over the very values it should restore, and a member it
        // failed to set would still look right.
        resetRecord();
        ASSERT_EQ(load(archive), "Project loaded successfully!");
        EXPECT_EQ(state.audioBuffer->numberOfChannels(), channels);
        // The second save takes its own file name and runs on the record as the load left it, so
        // it shows what was really read back.
        ASSERT_EQ(storedEntryText(save("again.zip"), "project.json"), first);
    }
}

}  // namespace
}  // namespace norv::test
