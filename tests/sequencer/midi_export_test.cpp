// The MIDI exports: each file read back by the test's own reader holds the
// notes at the ticks the sequencer's laws give (a sixteenth is 120 ticks,
// swing lengthens the interval after every odd step by 0.33 x swing / 100 of
// a step, a flam is three hits a third of a step apart), worked out here in
// closed form; the scene chain one cycle per filled scene, each with its own
// tempo; the names, the notices, and the buttons of the window.
#include <QAccessible>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "io/file_filters.h"
#include "model/changes.h"
#include "model/state.h"
#include "sequencer/export/midi_export.h"
#include "sequencer/scenes/pattern_editing.h"
#include "sequencer/export/pattern_midi.h"
#include "sequencer/scenes/scenes.h"
#include "smf_reader_fixture.h"
#include "support/accessible_actions.h"
#include "support/scripted_dialogs.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

constexpr StepState kTrig = StepState::Trigger;
constexpr StepState kFlam = StepState::Flame;

// A note as the file should hold it: start tick, length, key.
struct Expected {
    std::int64_t tick;
    std::int64_t length;
    int key;
};

// Exact tick of step k of a cycle beginning at `start`: 120 ticks a step,
// plus 0.33 x swing / 100 of a step for every pair of steps before it.
double stepTick(double start, int k, double swing) { return start + 120.0 * k + (k / 2) * 120.0 * 0.33 * swing / 100; }
double cycleTicks(int steps, double swing) { return stepTick(0, steps, swing); }

// A note from exact tick `from` to exact tick `to`, both rounded.
Expected noteBetween(int key, double from, double to) {
    return {std::llround(from), std::llround(to) - std::llround(from), key};
}

// The notes one step of a row gives: a sixteenth, or three thirds of it.
void addExpected(std::vector<Expected>& out, int row, double at, StepState value) {
    const int key = 60 + row;
    if (value == kTrig) out.push_back(noteBetween(key, at, at + 120));
    if (value == kFlam)
        for (int h = 0; h < 3; ++h) out.push_back(noteBetween(key, at + 40.0 * h, at + 40.0 * (h + 1)));
}

std::vector<Expected> sorted(std::vector<Expected> v) {
    std::sort(v.begin(), v.end(),
              [](const Expected& a, const Expected& b) { return std::tie(a.tick, a.key) < std::tie(b.tick, b.key); });
    return v;
}

std::uint32_t microsPerQuarter(double bpm) { return static_cast<std::uint32_t>(std::lround(60e6 / bpm)); }

// Checks what every file Norv writes holds, and that its notes are `expected`
// on channel 1 of the second track at velocity 100.
void expectFile(const SmfFile& f, const std::vector<Expected>& expected, std::int64_t endTick, const char* name) {
    EXPECT_EQ(f.format, 1);
    EXPECT_EQ(f.division, 480);
    EXPECT_EQ(f.trackNames, (std::vector<std::string>{name, name}));
    EXPECT_EQ(f.trackEnds, (std::vector<std::int64_t>{endTick, endTick}));
    EXPECT_EQ(f.unpairedNoteEvents, 0);
    EXPECT_EQ(f.notesStartedOverSounding, 0);
    const std::vector<Expected> want = sorted(expected);
    ASSERT_EQ(f.notes.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const SmfNote& got = f.notes[i];
        EXPECT_EQ(got.tick, want[i].tick) << "note " << i;
        EXPECT_EQ(got.length, want[i].length) << "note " << i << " at " << got.tick;
        EXPECT_EQ(got.key, want[i].key) << "note " << i << " at " << got.tick;
        EXPECT_EQ(got.velocity, 100);
        EXPECT_EQ(got.channel, 0);
        EXPECT_EQ(got.track, 1);
    }
}

// A sample and `count` slices, the pattern completed for them.
void addSlices(int count) {
    state.audioBuffer = engine::AudioBuffer::create(1, 8000, 8000);
    for (int i = 0; i < count; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * 0.1;
        slice->end = (i + 1) * 0.1;
        state.slices.push_back(slice);
    }
    completePattern(state);
}

// Slices, then the current scene's step count and tempo as their controls
// set them, and the swing.
void arrange(int slices, int steps, const char* bpm, double swing) {
    addSlices(slices);
    setStepCount(state, steps);
    completePattern(state);
    applyTempoText(state, bpm);
    state.swingAmount = swing;
}

// Sets a cell of the current pattern that sounds, with its notes.
void sounding(std::vector<Expected>& out, int row, int step, StepState value) {
    (*currentPattern(state))[row][step] = value;
    addExpected(out, row, stepTick(0, step, state.swingAmount), value);
}
// Sets a cell that gives no note.
void silent(int row, int step, StepState value) { (*currentPattern(state))[row][step] = value; }

// The bytes of the file at `path` once it has been written (files are
// written off the window's thread and renamed into place when complete).
std::vector<std::uint8_t> writtenFile(const QString& path) {
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(path); })) << path.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return {bytes.begin(), bytes.end()};
}

// The record at its start values, scene 0 current; dialogs from a script.
class MidiExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = State{};
        makeSceneCurrent(state, 0);
        state.sampleName = "drums.wav";
    }
    void TearDown() override { state = State{}; }

    QTemporaryDir dir;
    ScopedScriptedDialogs dialogs;
};

// Sets up the record (tempo, swing, steps, cells) and returns the notes.
struct PatternCase {
    const char* name;
    std::function<std::vector<Expected>()> arrange;
};

class PatternFile : public MidiExportTest, public ::testing::WithParamInterface<PatternCase> {};

const PatternCase kPatternCases[] = {
    {"TriggersOnEveryRow",
     [] {
         addSlices(3);
         std::vector<Expected> e;
         // Steps 0 and 1 of row 0 touch: the first note ends where the next begins.
         for (auto [row, step] : {std::pair{0, 0}, {0, 1}, {1, 4}, {2, 15}}) sounding(e, row, step, kTrig);
         return e;
     }},
    {"FlamsBesideTriggers",
     [] {
         addSlices(2);
         applyTempoText(state, "90");
         std::vector<Expected> e;
         sounding(e, 0, 2, kFlam);
         sounding(e, 1, 3, kFlam);
         sounding(e, 0, 3, kTrig);  // right after a flam of the same slice
         sounding(e, 1, 15, kFlam);
         return e;
     }},
    {"MutedAndSoloSilencedRowsLeftOut",
     [] {
         addSlices(4);
         std::vector<Expected> e;
         (*currentSolo(state))[1] = true;
         (*currentSolo(state))[3] = true;
         (*currentMute(state))[3] = true;  // mute beats solo
         sounding(e, 1, 0, kTrig);
         sounding(e, 1, 6, kFlam);
         silent(0, 0, kTrig);
         silent(2, 4, kFlam);
         silent(3, 8, kTrig);
         return e;
     }},
    {"DisabledSliceAndHiddenStepsLeftOut",
     [] {
         addSlices(2);
         state.slices[1]->enabled = false;
         std::vector<Expected> e;
         sounding(e, 0, 7, kTrig);
         silent(1, 7, kTrig);
         setStepCount(state, 8);
         silent(0, 9, kTrig);  // beyond the step count
         return e;
     }},
    {"Swing0On8Steps",
     [] {
         arrange(2, 8, "300", 0);
         std::vector<Expected> e;
         for (int s = 0; s < 8; ++s) sounding(e, 1, s, s == 5 ? kFlam : kTrig);
         return e;
     }},
    {"Swing50On24Steps",
     [] {
         arrange(2, 24, "140", 50);
         std::vector<Expected> e;
         for (int s = 0; s < 24; s += 3) sounding(e, 0, s, kTrig);
         sounding(e, 1, 5, kFlam);
         sounding(e, 1, 22, kFlam);
         return e;
     }},
    {"Swing100On32Steps",
     [] {
         arrange(3, 32, "40", 100);
         std::vector<Expected> e;
         for (int s = 1; s < 32; s += 2) sounding(e, 0, s, kTrig);
         for (int s = 0; s < 32; s += 4) sounding(e, 1, s, kTrig);
         sounding(e, 2, 30, kFlam);
         sounding(e, 2, 31, kFlam);
         return e;
     }},
};

TEST_P(PatternFile, HoldsTheNotesAtTheTicksTheLawsGive) {
    const std::vector<Expected> expected = GetParam().arrange();
    const SmfFile f = readSmf(encodeMidiFile(patternMidi(state)));
    EXPECT_EQ(f.tempos, (std::vector<SmfTempo>{{0, microsPerQuarter(currentSceneOf(state).bpm)}}));
    expectFile(f, expected, std::llround(cycleTicks(currentSceneOf(state).stepCount, state.swingAmount)), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternFile, ::testing::ValuesIn(kPatternCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Scene i (not the current one) with its tempo, step count and cells.
void fillScene(int sceneIdx, double bpm, int steps, std::initializer_list<std::tuple<int, int, StepState>> cells) {
    Scene& scene = state.scenes.at(sceneIdx);
    scene.bpm = bpm;
    scene.stepCount = steps;
    for (auto [row, step, value] : cells) (*scene.pattern)[row][step] = value;
}

// Scenes 1, 3, 5 and 6 (indices 0, 2, 4, 5) filled, each with its own tempo
// and step count; the current scene (index 2) set through its controls;
// scene 5 holds only a muted row and plays as silence; swing 50.
TEST_F(MidiExportTest, SongChainsTheFilledScenesEachAtItsTempo) {
    arrange(3, 16, "120", 50);
    fillScene(0, 120, 16, {{0, 0, kTrig}, {1, 3, kFlam}, {2, 15, kTrig}});
    fillScene(4, 100, 8, {{2, 1, kTrig}});
    (*state.scenes[4].mute)[2] = true;
    fillScene(5, 200, 32, {{0, 31, kFlam}, {1, 16, kTrig}});
    (*state.scenes[5].solo)[1] = true;  // row 0 silenced by the solo
    makeSceneCurrent(state, 2);
    applyTempoText(state, "90");
    setStepCount(state, 24);
    completePattern(state);
    (*currentPattern(state))[1][0] = kTrig;
    (*currentPattern(state))[0][23] = kFlam;

    const double start0 = 0, start2 = cycleTicks(16, 50), start4 = start2 + cycleTicks(24, 50),
                 start5 = start4 + cycleTicks(8, 50), end = start5 + cycleTicks(32, 50);
    std::vector<Expected> e;
    addExpected(e, 0, stepTick(start0, 0, 50), kTrig);
    addExpected(e, 1, stepTick(start0, 3, 50), kFlam);
    addExpected(e, 2, stepTick(start0, 15, 50), kTrig);
    addExpected(e, 1, stepTick(start2, 0, 50), kTrig);
    addExpected(e, 0, stepTick(start2, 23, 50), kFlam);
    addExpected(e, 1, stepTick(start5, 16, 50), kTrig);

    const SmfFile f = readSmf(encodeMidiFile(songMidi(state)));
    EXPECT_EQ(f.tempos, (std::vector<SmfTempo>{{0, microsPerQuarter(120)},
                                               {std::llround(start2), microsPerQuarter(90)},
                                               {std::llround(start4), microsPerQuarter(100)},
                                               {std::llround(start5), microsPerQuarter(200)}}));
    expectFile(f, e, std::llround(end), "");
}

TEST_F(MidiExportTest, SavedUnderTheSampleNameThroughTheSaveDialog) {
    addSlices(2);
    silent(0, 0, kTrig);
    state.scenes[3].stepCount = 8;
    (*state.scenes[3].pattern)[1][2] = kFlam;
    struct Case {
        const char* shown;
        const char* pattern;
        const char* song;
        const char* trackName;
    } cases[] = {{"drums.wav", "drums_pattern.mid", "drums_song.mid", "drums"},
                 {"my.song.mp3", "my_pattern.mid", "my_song.mid", "my"},
                 {"noext", "noext_pattern.mid", "noext_song.mid", "noext"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        state.sampleName = c.shown;
        for (bool song : {false, true}) {
            const QString path = dir.filePath(QString(c.shown) + (song ? ".song" : ".pattern"));
            dialogs->savePaths.push_back(path);
            const std::size_t before = dialogs->saveRequests.size();
            song ? exportSongMidi() : exportPatternMidi();
            ASSERT_EQ(dialogs->saveRequests.size(), before + 1);
            EXPECT_EQ(dialogs->saveRequests.back().suggestedName, song ? c.song : c.pattern);
            EXPECT_EQ(dialogs->saveRequests.back().filters, std::vector<FileFilter>{midiFileFilter});
            MidiSong expected = song ? songMidi(state) : patternMidi(state);
            expected.name = c.trackName;
            EXPECT_EQ(writtenFile(path), encodeMidiFile(expected));
            EXPECT_EQ(readSmf(encodeMidiFile(expected)).trackNames[0], c.trackName);
        }
    }
    EXPECT_TRUE(dialogs->notices.empty());
}

// Without a note to write, a notice and no dialog; the record stays as it was.
TEST_F(MidiExportTest, NothingThatSoundsIsANoticeAndNoFile) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"no sample", [] {}},
        {"slices, empty steps", [] { addSlices(2); }},
        {"only muted rows", [] {
             addSlices(2);
             silent(0, 0, kTrig);
             (*currentMute(state))[0] = true;
         }},
        {"a solo on a position without a slice", [] {
             addSlices(2);
             silent(0, 0, kFlam);
             (*currentSolo(state))[5] = true;
         }},
        {"steps only beyond the step count", [] {
             addSlices(2);
             silent(1, 20, kTrig);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = State{};
        makeSceneCurrent(state, 0);
        c.arrange();
        const PatternMap before = *currentPattern(state);
        dialogs->notices.clear();
        exportPatternMidi();
        exportSongMidi();
        EXPECT_EQ(dialogs->notices, (std::vector<QString>{"No slices or sequencer steps to export",
                                                          "No slices or filled scenes to export"}));
        EXPECT_TRUE(dialogs->saveRequests.empty());
        EXPECT_EQ(*currentPattern(state), before);
    }
}

// Through the window: Tab leads from the loop export to "Export MIDI" and on
// to "Export Song"; the first pressed as assistive technology presses it, the
// second clicked; each saves a real file that reads back with the pattern's
// notes.
class MidiExportWindowTest : public WindowTest {
protected:
    void TearDown() override {
        WindowTest::TearDown();
        state = State{};
    }
    ScopedScriptedDialogs dialogs;
};

TEST_F(MidiExportWindowTest, ButtonsOnTheTabChainSaveTheFiles) {
    start();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::mouseClick(controls().sequencerTabBtn, Qt::LeftButton);
    state.audioBuffer = engine::AudioBuffer::create(1, 8000, 8000);
    for (int i = 0; i < 2; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i * 0.5;
        slice->end = (i + 1) * 0.5;
        state.slices.push_back(slice);
    }
    state.sampleName = "loop.wav";
    announce(Change::SampleReplaced);
    (*currentPattern(state))[1][4] = kTrig;
    (*currentPattern(state))[0][10] = kFlam;

    auto* loopExport = window->findChild<QPushButton*>("seqExportBtn");
    auto* midi = window->findChild<QPushButton*>("seqExportMidiBtn");
    auto* song = window->findChild<QPushButton*>("seqExportSongBtn");
    ASSERT_TRUE(loopExport && midi && song);
    EXPECT_EQ(midi->text(), "Export MIDI");
    EXPECT_EQ(song->text(), "Export Song");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(midi)->text(QAccessible::Name), "Export MIDI");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(song)->text(QAccessible::Name), "Export Song");
    EXPECT_FALSE(midi->toolTip().isEmpty());
    EXPECT_FALSE(song->toolTip().isEmpty());

    QTemporaryDir dir;
    dialogs->savePaths.push_back(dir.filePath("pattern.mid"));
    dialogs->savePaths.push_back(dir.filePath("song.mid"));
    loopExport->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), midi);
    doAccessibleAction(midi, QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(waitUntil([&] { return !dialogs->saveRequests.empty(); }));  // the press is an animated click
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), song);
    QTest::mouseClick(song, Qt::LeftButton);

    ASSERT_EQ(dialogs->saveRequests.size(), 2u);
    EXPECT_EQ(dialogs->saveRequests[0].suggestedName, "loop_pattern.mid");
    EXPECT_EQ(dialogs->saveRequests[1].suggestedName, "loop_song.mid");
    std::vector<Expected> e;
    addExpected(e, 1, stepTick(0, 4, 0), kTrig);
    addExpected(e, 0, stepTick(0, 10, 0), kFlam);
    for (const char* name : {"pattern.mid", "song.mid"}) {
        SCOPED_TRACE(name);
        const SmfFile f = readSmf(writtenFile(dir.filePath(name)));
        EXPECT_EQ(f.tempos, (std::vector<SmfTempo>{{0, microsPerQuarter(120)}}));
        expectFile(f, e, 16 * 120, "loop");
    }
}

}  // namespace
}  // namespace norv::test
