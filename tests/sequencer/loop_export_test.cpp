// The sequencer loop export: the bar's file against what the laws of the
// sound path give, case by case; its length and name; its notices; and an
// export that reads the record when clicked, renders off the interface
// thread and may run beside others.
#include <QFileInfo>
#include <QPushButton>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "editor/sample_info_text.h"
#include "loop_export_fixture.h"
#include "panel_fixture.h"
#include "sequencer/export/loop_bar.h"
#include "sequencer/export/loop_render.h"
#include "sequencer/scenes/pattern_editing.h"

namespace norv::test {
namespace {

// A step is thus 1000 frames, and the three hits of a flam begin about 333 frames apart. The
// figure holds only at this tempo and rate, so tests that change either work out their own length.
constexpr std::size_t kBarFrames = 16000;  // 2 s at 8 kHz: 120 BPM

constexpr StepState kTrig = StepState::Trigger;
constexpr StepState kFlam = StepState::Flame;

// Sets up the record and returns the hits its bar should hold.
struct BarCase {
    // Ends up as the GoogleTest name of the case, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Run inside the test body, not when the table is built: it writes to the shared record, which
    // the fixture must have set up first.
    std::function<std::vector<ExpectedHit>()> arrange;
};

// Two mono slices: 0 (1000 frames, a step long) and 1 (500 frames).
void twoSlices(unsigned channels = 1) {
    // Replaces the sample but appends the slices, so call this before any addSlice() of the case
    // itself; rows 0 and 1 then belong to these two slices and further ones start at row 2.
    state.audioBuffer = signalSample(channels);
    addSlice(0.25, 0.375, 0.5);
    addSlice(0.5, 0.5625, 0.8);
}

// Fills both rows and returns the matching hits. Both slices outlast the 333 frames between flam
// hits (1000 and 500 frames), so the hits of each flam overlap and must be summed.
std::vector<ExpectedHit> triggersAndFlams() {
    twoSlices();
    std::vector<ExpectedHit> hits;
    soundingStep(hits, 0, 0, kTrig);
    soundingStep(hits, 0, 4, kFlam);
    // The hits start at about 15000, 15333 and 15667; the last two would end near 16333 and 16667,
    // but the bar stops at 16000.
    soundingStep(hits, 0, 15, kFlam);  // runs past the bar's end: cut there
    soundingStep(hits, 1, 2, kTrig);
    soundingStep(hits, 1, 8, kFlam);
    soundingStep(hits, 1, 11, kTrig);
    return hits;
}

// Leaves the bypass flag alone, so a case can switch every effect on and still bypass the chain.
void allEffectsOn() {
    state.effects.compressor = {8, 100, true};
    state.effects.overdrive = {30, 50, true};
    state.effects.decimator = {6, 40, true};
    state.effects.reverb = {ReverbMode::Short, 30, true};
}

// A step entered with soundingStep() goes into both the pattern and the expected hits. One entered
// with setStep() goes into the pattern alone, which is how a case states that the step must stay
// silent.
const BarCase kBarCases[] = {
    {"TriggersAndOverlappingFlams",
     [] {
         state.masterVolume = 0.9;
         return triggersAndFlams();
     }},
    {"MutedAndSoloedRows",
     [] {
         twoSlices();
         addSlice(0.0625, 0.125, 0.7);
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 6, kFlam);
         setStep(1, 1, kTrig);  // not soloed while others are
         setStep(2, 2, kTrig);  // soloed but muted: mute wins
         (*currentSolo(state))[0] = true;
         (*currentSolo(state))[2] = true;
         (*currentMute(state))[2] = true;
         return hits;
     }},
    {"SoloOnAPositionWithoutSlice",
     [] {
         twoSlices();
         // A solo counts even on a row that has no slice: row 7 silences rows 0 and 1, and nothing
         // sounds in their place.
         setStep(0, 0, kTrig);
         setStep(1, 4, kFlam);
         (*currentSolo(state))[7] = true;
         // The type is spelled out because a lambda's return type cannot be deduced from a bare
         // pair of braces.
         return std::vector<ExpectedHit>{};
     }},
    {"DisabledSlice",
     [] {
         twoSlices();
         state.slices[1]->enabled = false;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         setStep(1, 0, kTrig);
         setStep(1, 4, kFlam);
         return hits;
     }},
    {"PitchTwoAndHalf",
     [] {
         twoSlices();
         // At pitch 2 the 1000 frames of slice 0 last 500, and at pitch 0.5 the 500 frames of
         // slice 1 last 1000, so each slice takes on the other's usual length.
         state.slices[0]->pitch = 2;    // all its material in half its length, faded out at the end
         state.slices[1]->pitch = 0.5;  // all its material in twice its length
         state.slices[1]->fadeOut = 20;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 8, kFlam);
         soundingStep(hits, 1, 4, kTrig);
         soundingStep(hits, 1, 12, kFlam);
         return hits;
     }},
    {"PanLeftCentreRight",
     [] {
         state.audioBuffer = signalSample(1);
         // The three slices share the same material and the third argument, so the pan is the one
         // thing that tells their hits apart.
         addSlice(0.25, 0.375, 0.6, -1);
         addSlice(0.25, 0.375, 0.6, 0);
         addSlice(0.25, 0.375, 0.6, 1);
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 1, 4, kTrig);
         soundingStep(hits, 2, 8, kTrig);
         soundingStep(hits, 2, 12, kFlam);
         return hits;
     }},
    {"LoopModeSoundsOncePerHit",
     [] {
         twoSlices();
         addSlice(0.125, 0.1875, 0.6);
         // The list holds pointers, so writing through a const reference still changes the slices
         // in the record.
         for (const SliceRef& s : state.slices) s->mode = SliceMode::Loop;
         // With one pass per hit, slice 1 sounds for 1000 frames and slice 2 for 250. A slice that
         // kept repeating would sound on after that, where no hit is expected.
         state.slices[1]->pitch = 0.5;
         state.slices[2]->pitch = 2;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 8, kFlam);
         soundingStep(hits, 1, 4, kTrig);
         soundingStep(hits, 2, 12, kTrig);
         return hits;
     }},
    {"EightStepSceneGivesSixteenSteps",
     [] {
         twoSlices();
         // Sets the count on the current scene and on stored scene 0 alike, so the two cannot
         // disagree about it.
         currentSceneOf(state).stepCount = state.scenes[0].stepCount = 8;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 3, kFlam);
         soundingStep(hits, 0, 9, kTrig);    // hidden steps still sound
         soundingStep(hits, 1, 12, kFlam);
         setStep(0, 16, kTrig);              // beyond the bar
         return hits;
     }},
    {"ThirtyTwoStepSceneGivesItsFirstSixteen",
     [] {
         twoSlices();
         currentSceneOf(state).stepCount = state.scenes[0].stepCount = 32;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 1, kTrig);
         // The last hit of this flam starts near 15667 and lasts 500 frames, so it is cut at the
         // bar's end although the pattern itself goes on to step 31.
         soundingStep(hits, 1, 15, kFlam);
         setStep(0, 16, kTrig);
         setStep(1, 24, kFlam);
         setStep(0, 31, kTrig);
         return hits;
     }},
    {"StereoSampleThroughThePanner",
     [] {
         twoSlices(2);
         state.slices[0]->pan = -0.5;
         state.slices[1]->pan = 0.7;
         // Three slices over the same stereo material at centre, full left and full right, to
         // cover the middle and both ends of the pan range.
         addSlice(0.125, 0.25, 0.6, 0);
         addSlice(0.125, 0.25, 0.6, -1);
         addSlice(0.125, 0.25, 0.6, 1);
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 8, kFlam);
         soundingStep(hits, 1, 4, kTrig);
         soundingStep(hits, 2, 6, kTrig);
         soundingStep(hits, 3, 10, kTrig);
         soundingStep(hits, 4, 12, kFlam);
         return hits;
     }},
    {"ReversedSlicesInStereo",
     [] {
         twoSlices(2);
         state.slices[0]->reverse = true;
         state.slices[0]->pan = -0.4;
         addSlice(0.25, 0.375, 0.6, 0.5);  // slice 0's material forwards, beside it
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 0, 8, kFlam);
         soundingStep(hits, 1, 4, kTrig);
         soundingStep(hits, 2, 12, kTrig);
         return hits;
     }},
    {"ReversedAtPitchAndInLoopMode",
     [] {
         twoSlices();
         addSlice(0.125, 0.1875, 0.6);
         for (const SliceRef& s : state.slices) s->reverse = true;
         // Played backwards, slice 0 lasts 2000 frames, two whole steps. Slices 1 and 2 last 250,
         // less than the gap between flam hits, so the flam on row 1 has silence between its hits.
         state.slices[0]->pitch = 0.5;
         state.slices[1]->pitch = 2;
         state.slices[2]->pitch = 2;
         state.slices[2]->mode = SliceMode::Loop;
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 0, 0, kTrig);
         soundingStep(hits, 1, 6, kFlam);
         soundingStep(hits, 2, 10, kTrig);
         return hits;
     }},
    {"EffectsOverTheWholeBar",
     [] {
         allEffectsOn();
         return triggersAndFlams();
     }},
    {"EffectsBypassed",
     [] {
         allEffectsOn();
         // Each effect stays enabled, so the bypass flag alone has to keep them out of the file.
         state.effects.bypass = true;
         return triggersAndFlams();
     }},
    {"FadeOutLongerThanTheSliceOnTheFirstStep",
     [] {
         twoSlices();
         state.slices[1]->fadeIn = 5;
         // Counted back from the end of the slice, this fade would begin 37.5 ms before the slice
         // does. On step 0 that is a time before the bar itself starts, which is why the slice is
         // placed there as well as on step 5.
         state.slices[1]->fadeOut = 100;  // the slice lasts 62.5 ms
         std::vector<ExpectedHit> hits;
         soundingStep(hits, 1, 0, kTrig);
         soundingStep(hits, 1, 5, kFlam);
         soundingStep(hits, 0, 0, kTrig);
         return hits;
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BarCase.
// Without it a failing case is shown as raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

// LoopExportTest is a plain fixture; the second base adds GetParam() without needing a
// parameterised copy of it.
class LoopBar : public LoopExportTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(LoopBar, FileHoldsEveryHitAsTheLawsGive) {
    // Must come first: it fills the record that the next lines read and the export renders.
    const std::vector<ExpectedHit> hits = GetParam().arrange();
    const auto sample = state.audioBuffer;
    const std::vector<Slice> slices = sliceValues();
    const QByteArray wav = exportToFile();
    expectFileHolds(wav, expectedBar(*sample, slices, hits, state.masterVolume, kBarFrames));
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopBar, ::testing::ValuesIn(kBarCases),
                         [](const ::testing::TestParamInfo<BarCase>& info) { return info.param.name; });

// A silent sample at `rate` with one slice.
void silentSample(double rate) {
    // Half a second of frames. The slice is appended to those already there, so a caller that
    // loops has to clear the list first.
    state.audioBuffer = engine::AudioBuffer::create(1, static_cast<std::size_t>(rate / 2), rate);
    addSlice(0, 0.1);
}

// Copies the bytes because the offset need not be aligned for a 32-bit read. The value comes out
// in the host's byte order, which matches the WAV header on little-endian machines. The caller
// must make sure that four bytes exist at the offset.
std::uint32_t u32At(const QByteArray& bytes, int offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

TEST_F(LoopExportTest, BarIsSixteenStepsRoundedUpToAWholeFrame) {
    struct Length {
        double bpm;
        double rate;
        std::size_t frames;
    };
    // Sixteen steps are four beats, or 240 / bpm seconds. At 140 BPM and 48000 Hz that is 82285.71
    // frames, hence 82286; the other three come out whole, such as 0.8 s x 8000 = 6400.
    const Length cases[] = {{120, 48000, 96000}, {140, 48000, 82286}, {120, 44100, 88200}, {300, 8000, 6400}};
    for (const Length& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " BPM at " << c.rate << " Hz");
        state.slices.clear();
        currentSceneOf(state).bpm = c.bpm;
        silentSample(c.rate);
        const QByteArray wav = exportToFile(QString("loop%1_%2.wav").arg(c.bpm).arg(c.rate));
        // A 44-byte header and two bytes a frame: the file is 16-bit and has one channel, whatever
        // the sample has.
        EXPECT_EQ(static_cast<std::size_t>(wav.size()), 44 + 2 * c.frames);
        // Byte 24 is where the standard WAV header keeps the sample rate.
        EXPECT_EQ(u32At(wav, 24), static_cast<std::uint32_t>(c.rate)) << "the sample's rate";
        if (c.bpm == 120 && c.rate == 48000) {
            EXPECT_EQ(wav.size(), 192044);
        }
    }
}

TEST_F(LoopExportTest, SwingPlaysNoPart) {
    twoSlices();
    setStep(0, 1, kTrig);
    setStep(1, 3, kFlam);
    setStep(0, 7, kFlam);
    const QByteArray straight = exportToFile("straight.wav");
    // By the swing law of the MIDI export, steps 3 and 7 would move by 0.33 and 0.99 of a step, so
    // a bar that followed the swing could not match the straight one.
    state.swingAmount = 100;
    const QByteArray swung = exportToFile("swung.wav");
    // Checked first, since two empty files would also compare equal.
    ASSERT_EQ(straight.size(), static_cast<int>(44 + 2 * kBarFrames));
    EXPECT_EQ(straight, swung);
}

TEST_F(LoopExportTest, EmptyPatternGivesASilentBar) {
    twoSlices();
    const std::vector<std::int16_t> pcm = pcmOf(exportToFile());
    // Fatal on purpose: all_of is true for an empty range, so a missing file would otherwise pass
    // as silence.
    ASSERT_EQ(pcm.size(), kBarFrames);
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::int16_t v) { return v == 0; }));
}

TEST_F(LoopExportTest, NamedAfterTheShownSampleName) {
    twoSlices();
    struct Naming {
        QString shown;
        QString file;
    };
    const Naming cases[] = {
        {"drums.wav", "drums_sequencer_loop.wav"},
        {"take", "take_sequencer_loop.wav"},
        {"kick.01.flac", "kick_sequencer_loop.wav"},
        // The sample panel shortens long names; the shortened form is used,
        // cut at its first ".", which the "(...)" mark holds.
        {sampleDisplayName("a_rather_long_breakbeat_take.wav"), "a_rather_lo(_sequencer_loop.wav"},
    };
    for (const Naming& c : cases) {
        state.sampleName = c.shown.toStdString();
        exportToFile(c.file);
        // Stops the test here, because back() on an empty list is undefined; the filter count
        // below is asserted for the same reason.
        ASSERT_FALSE(dialogs->saveRequests.empty());
        const auto& request = dialogs->saveRequests.back();
        EXPECT_EQ(request.suggestedName, c.file);
        ASSERT_EQ(request.filters.size(), 1u);
        EXPECT_EQ(request.filters[0].name, "WAV Audio");
    }
}

TEST_F(LoopExportTest, WithoutSampleOrSlicesOnlyANotice) {
    exportSequencerLoop();
    state.audioBuffer = signalSample(1);
    // The first call had neither sample nor slices, this one has a sample but still no slices;
    // both must give the same notice.
    exportSequencerLoop();
    // Gives a render started by mistake time to finish and open its dialog before the checks.
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(dialogs->notices,
              (std::vector<QString>{"No slices or sequencer pattern to export", "No slices or sequencer pattern to export"}));
    EXPECT_TRUE(dialogs->saveRequests.empty());
}

TEST_F(LoopExportTest, RenderFailureIsANoticeAndSavesNothing) {
    // A rate the offline renderer does not take.
    state.audioBuffer = engine::AudioBuffer::create(1, 2000, 2000);
    // A slice and a step get the export past its check for an empty record, so the failure comes
    // from the render itself.
    addSlice(0, 0.5);
    setStep(0, 0, kTrig);
    exportSequencerLoop();
    ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); }));
    EXPECT_EQ(dialogs->notices, std::vector<QString>{"Error exporting sequencer loop"});
    pumpEvents(std::chrono::milliseconds(50));
    EXPECT_TRUE(dialogs->saveRequests.empty());
}

TEST_F(LoopExportTest, ReadsTheBarAtTheClickAndEffectsAndNameWhenDone) {
    std::vector<ExpectedHit> hits = triggersAndFlams();
    // Holding the pointer keeps the old sample alive after the record gets a new one. The slices
    // are copied by value, because the edits below write through the pointers in the record.
    const auto sample = state.audioBuffer;
    const std::vector<Slice> slices = sliceValues();
    const double master = state.masterVolume;

    dialogs->savePaths.push_back(dir.filePath("clicked.wav"));
    // No events are handled between this call and waitUntil(), so the finishing part, which runs
    // on this thread, cannot read the effects or the name before the edits are made.
    exportSequencerLoop();
    // Edits made while the bar renders: the pattern, flags, slices, tempo,
    // master volume and even the sample change, none of which the bar hears;
    // the effects and the shown name, read when rendering is done, count.
    setStep(0, 2, kFlam);
    (*currentMute(state))[1] = true;
    state.slices[0]->volume = 0.1;
    state.slices.pop_back();
    // At 90 BPM the bar would be 21334 frames instead of 16000, so a tempo read too late shows in
    // the file's length.
    currentSceneOf(state).bpm = 90;
    state.masterVolume = 0.2;
    state.audioBuffer = signalSample(2);
    allEffectsOn();
    state.sampleName = "later.wav";
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }, std::chrono::seconds(20)));
    // The request is recorded when the path is asked for; the file may still be being written, so
    // wait before reading it.
    ASSERT_TRUE(waitForBackgroundWork());

    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "later_sequencer_loop.wav");
    expectFileHolds(readFile(dir.filePath("clicked.wav")), expectedBar(*sample, slices, hits, master, kBarFrames));
}

TEST_F(LoopExportTest, SeveralExportsAtOnceEachSaveTheirOwnBar) {
    const std::vector<ExpectedHit> first = triggersAndFlams();
    const auto sample = state.audioBuffer;
    const std::vector<Slice> slices = sliceValues();
    dialogs->savePaths.push_back(dir.filePath("a.wav"));
    dialogs->savePaths.push_back(dir.filePath("b.wav"));
    dialogs->savePaths.push_back(dir.filePath("c.wav"));
    exportSequencerLoop();
    // Clears the pattern while the first bar may still be rendering; each export must have taken
    // its own copy at the call.
    currentPattern(state)->clear();
    std::vector<ExpectedHit> second;
    soundingStep(second, 1, 3, kFlam);
    exportSequencerLoop();
    currentPattern(state)->clear();
    exportSequencerLoop();
    ASSERT_TRUE(waitUntil([&] { return dialogs->saveRequests.size() == 3; }, std::chrono::seconds(20)));
    ASSERT_TRUE(waitForBackgroundWork());

    // The saves may come in any order: each file must be one of the bars,
    // and each bar in one file.
    const auto pcmFor = [&](const std::vector<ExpectedHit>& hits) {
        std::vector<std::int16_t> pcm;
        for (double x : expectedBar(*sample, slices, hits, state.masterVolume, kBarFrames)) pcm.push_back(pcmByLaw(x));
        return pcm;
    };
    // The index in this list is what the search below records: 0 the full pattern, 1 the single
    // flam, 2 silence.
    const std::vector<std::vector<std::int16_t>> bars{pcmFor(first), pcmFor(second), pcmFor({})};
    std::set<std::size_t> found;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        const std::vector<std::int16_t> got = pcmOf(readFile(dir.filePath(name)));
        for (std::size_t b = 0; b < bars.size(); ++b) {
            // Samples may differ by one 16-bit step, to allow for rounding. The subtraction is
            // done in int, so opposite extremes do not overflow.
            const bool same = got.size() == bars[b].size() &&
                              std::equal(got.begin(), got.end(), bars[b].begin(),
                                         [](std::int16_t x, std::int16_t y) { return std::abs(x - y) <= 1; });
            if (same) found.insert(b);
        }
    }
    // Three files and three indices: a bar saved twice, or one mixed with another, leaves an index
    // out.
    EXPECT_EQ(found, (std::set<std::size_t>{0, 1, 2}));
}

TEST_F(LoopExportTest, RendersWhileTheInterfaceThreadHandlesNoEvents) {
    triggersAndFlams();
    dialogs->savePaths.push_back(dir.filePath("loop.wav"));
    exportSequencerLoop();
    // This thread runs no event loop here: the render finishes without it.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(20000));
    // The render is done, but its result waits for this thread's event loop, which waitUntil()
    // then runs.
    EXPECT_TRUE(dialogs->saveRequests.empty()) << "the file is saved from the interface thread";
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }));
}

TEST_F(LoopExportTest, RenderOnWorkerThreadsMatchesOneOnThisThread) {
    triggersAndFlams();
    allEffectsOn();
    // Taken once and then only read, so the two threads can share it without a lock.
    const LoopSnapshot snapshot = takeLoopSnapshot(state);
    const std::vector<float> here = renderLoop(snapshot);
    std::vector<float> first, second;
    std::thread a([&] { first = renderLoop(snapshot); });
    std::thread b([&] { second = renderLoop(snapshot); });
    // Both joins must come before the comparisons, since each thread writes its vector until it
    // ends.
    a.join();
    b.join();
    // Exact equality of the floats, with no tolerance: the thread that renders must not change a
    // single sample.
    EXPECT_EQ(first, here);
    EXPECT_EQ(second, here);
}

TEST_F(PanelTest, ExportButtonSavesTheLoop) {
    loadSlices(2);
    state.sampleName = "beat.wav";
    QTemporaryDir dir;
    dialogs->savePaths.push_back(dir.filePath("beat.wav"));
    auto* button = find<QPushButton>("seqExportBtn");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Export");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }));
    // The click returns before the file is complete, so its size can be read only after this wait.
    ASSERT_TRUE(waitForBackgroundWork());
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "beat_sequencer_loop.wav");
    EXPECT_EQ(QFileInfo(dir.filePath("beat.wav")).size(), 44 + 2 * 16000);
}

}  // namespace
}  // namespace norv::test
