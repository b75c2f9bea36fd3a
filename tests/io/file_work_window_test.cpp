// Project files, imports and slice exports driven through the window's
// buttons, and a finished recording becoming the sample: what the controls
// show after a load, the question before an export replaces files, and that
// none of this work holds up the window's event loop, whatever its size, with
// its busy look and progress meanwhile.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QComboBox>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>

#include "app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "audio/engine/base_audio_context.h"
#include "audio/output_stage.h"
#include "editor/editor_actions.h"
#include "editor/slice_list/slice_entry.h"
#include "editor/slice_list/slice_list_panel.h"
#include "io/capture_file.h"
#include "io/project_archive_format.h"
#include "io/project_document.h"
#include "io/wav_encoder.h"
#include "model/changes.h"
#include "recording/microphone_recorder.h"
#include "recording/recording_adoption.h"
#include "sequencer/scenes/scenes.h"
#include "support/loop_watchdog.h"
#include "support/scripted_dialogs.h"
#include "support/sine_sample.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

using namespace std::chrono_literals;

// The longest the window's loop may go without a turn during any of this
// work. The watchdog measures it in the CPU time the window's thread spent
// between two turns, which leaves out the time the scheduler gave the core to
// another test or program (on a loaded machine that alone reaches 50-90 ms of
// wall time); the limit is one frame, 16 ms, plus 4 ms for the timer's own
// granularity and the page faults of a machine short of memory. The wall-clock
// gap gets a loose bound of its own, to catch the thread waiting (on a disk,
// say), which costs no CPU time. Measured here: 1-5 ms of CPU for save,
// import, export and a recording's finish; the work done on the window's
// thread before it moved off took 150 ms to several seconds at these sizes
// (a two-minute recording's peak cache, 2 ms).
constexpr auto kLongestBusyGap = 16ms + 4ms;
constexpr auto kLongestWallGap = 250ms;

// Ten minutes of sound: the largest case of these tests.
constexpr double kLongSeconds = 600;

class FileWorkWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        start();
        rate = initAudioContext().sampleRate();
    }
    void TearDown() override {
        state = State{};
        WindowTest::TearDown();
    }

    std::shared_ptr<engine::AudioBuffer> makeSample(double seconds) const { return sineSample(seconds, rate); }

    // Writes the archive of `project` as a file and returns its path.
    QString writeArchive(const Project& project, const QString& name) const {
        const ByteBuffer bytes = buildProjectArchive(projectDocumentOf(project), *project.audioBuffer, 0);
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }

    // Clicks `button` and waits for the work it starts to end: until `ended`.
    template <typename Ended>
    bool clickAndWait(QPushButton* button, Ended ended, std::chrono::milliseconds timeout = 60s) {
        QTest::mouseClick(button, Qt::LeftButton);
        return waitUntil(ended, timeout);
    }

    QString labelText(const char* name) const { return controls().find<QLabel>(name)->text(); }

    ScopedScriptedDialogs dialogs;
    QTemporaryDir dir;
    double rate = 48000;
};

TEST_F(FileWorkWindow, AfterALoadEveryKnobValueAndTheNameTooltipShowTheLoadedProject) {
    // What the window shows before: an imported sample under its full name.
    adoptImportedSample(makeSample(1), "a_long_imported_file_name_01.wav", 1280);
    QApplication::processEvents();
    ASSERT_EQ(controls().fileName->toolTip(), "a_long_imported_file_name_01.wav");

    Project loaded;
    loaded.audioBuffer = makeSample(2);
    loaded.sampleName = "drums(...).wav";
    loaded.effects.compressor = {4.5, 60, true};
    loaded.effects.decimator = {6, 45, true};
    loaded.effects.overdrive = {35, 80, true};
    loaded.effects.reverb = {ReverbMode::Long, 12.5, true};
    dialogs->openPaths.push_back(writeArchive(loaded, "loaded.zip"));
    dialogs->yesNoAnswers.push_back(true);  // the import is discarded
    ASSERT_TRUE(clickAndWait(controls().loadBtn, [&] { return !dialogs->notices.empty(); }));
    ASSERT_EQ(dialogs->notices.back(), "Project loaded successfully!");

    const std::pair<const char*, const char*> shown[] = {
        {"compRatioVal", "4.5"}, {"compMixVal", "60"}, {"decimBitsVal", "6"}, {"decimMixVal", "45"},
        {"overDriveVal", "35"},  {"overMixVal", "80"}, {"reverbMixVal", "25"},  // a stored 12.5 shows as 25
    };
    for (const auto& [name, text] : shown) EXPECT_EQ(labelText(name), text) << name;
    EXPECT_EQ(controls().fileName->toolTip(), "drums(...).wav");
    EXPECT_EQ(controls().fileName->text(), "drums(...).wav");
}

// The scenes, the current one's step count and tempo and the master volume
// of a loaded project are what the sequencer row and the volume slider show,
// and showing them changes none of them (the slider moves in steps of 1 %).
TEST_F(FileWorkWindow, AfterALoadTheScenesAndTheVolumeShowTheLoadedProject) {
    Project loaded;
    loaded.audioBuffer = makeSample(1);
    loaded.sampleName = "scenes.wav";
    loaded.currentScene = 2;
    loaded.scenes[2].stepCount = 24;
    loaded.scenes[2].bpm = 133;
    *loaded.scenes[5].pattern = {{0, {{3, StepState::Trigger}}}};
    loaded.scenes[6].stepCount = 8;
    loaded.masterVolume = 0.333;
    dialogs->openPaths.push_back(writeArchive(loaded, "scenes.zip"));
    ASSERT_TRUE(clickAndWait(controls().loadBtn, [&] { return !dialogs->notices.empty(); }));
    ASSERT_EQ(dialogs->notices.back(), "Project loaded successfully!");
    QApplication::processEvents();

    EXPECT_EQ(controls().find<QComboBox>("stepCountSelect")->currentText(), "24 — 6/4");
    EXPECT_EQ(controls().find<QSpinBox>("bpmInput")->value(), 133);
    const std::pair<const char*, SceneLook> looks[] = {
        {"sceneBtn1", SceneLook::Empty}, {"sceneBtn3", SceneLook::Current}, {"sceneBtn6", SceneLook::Filled}};
    for (const auto& [name, look] : looks)
        EXPECT_EQ(controls().find<QPushButton>(name)->property("look").toInt(), static_cast<int>(look)) << name;
    EXPECT_EQ(labelText("volumeValue"), "33");
    EXPECT_EQ(state.masterVolume, 0.333);

    // Scene 7, chosen as a user does, brings its own step count.
    QTest::mouseClick(controls().find<QPushButton>("sceneBtn7"), Qt::LeftButton);
    EXPECT_EQ(controls().find<QComboBox>("stepCountSelect")->currentText(), "8 — 2/4");
}

TEST_F(FileWorkWindow, ExportWavAsksOnceBeforeReplacingFilesAndNoWritesNothing) {
    state.audioBuffer = makeSample(3);
    state.sampleName = "kick.wav";
    for (int i = 0; i < 3; ++i) {
        auto slice = std::make_shared<Slice>();
        slice->start = i;
        slice->end = i + 0.5;
        state.slices.push_back(slice);
    }
    announce(Change::SlicesReplaced);
    for (const char* name : {"kick_slice_1.wav", "kick_slice_2.wav"}) {
        QFile old(dir.filePath(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const auto content = [&](const char* name) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QPushButton* exportBtn = controls().exportBtn;

    dialogs->folderPaths = {dir.path()};
    dialogs->yesNoAnswers = {false};
    QTest::mouseClick(exportBtn, Qt::LeftButton);
    pumpEvents(200ms);
    EXPECT_EQ(dialogs->yesNoQuestions, std::vector<QString>{"Replace 2 existing files?"});
    EXPECT_TRUE(dialogs->questions.empty()) << "asked with OK and Cancel, not Yes and No";
    EXPECT_EQ(content("kick_slice_1.wav"), "old");
    EXPECT_EQ(content("kick_slice_2.wav"), "old");
    EXPECT_FALSE(QFile::exists(dir.filePath("kick_slice_0.wav")));

    dialogs->folderPaths = {dir.path()};
    dialogs->yesNoAnswers = {true};
    ASSERT_TRUE(clickAndWait(exportBtn, [&] { return content("kick_slice_2.wav").size() > 44 && exportBtn->isEnabled(); }));
    EXPECT_EQ(dialogs->yesNoQuestions.size(), 2u);
    for (const char* name : {"kick_slice_0.wav", "kick_slice_1.wav", "kick_slice_2.wav"})
        EXPECT_EQ(content(name).size(), 44 + 2 * static_cast<int>(std::ceil(0.5 * rate))) << name;

    // A folder without those files: no question.
    QTemporaryDir fresh;
    dialogs->folderPaths = {fresh.path()};
    ASSERT_TRUE(clickAndWait(exportBtn, [&] { return QFile::exists(fresh.filePath("kick_slice_2.wav")); }));
    EXPECT_EQ(dialogs->yesNoQuestions.size(), 2u);
}

// The window with a ten-minute sample cut into `slices` slices, as after an
// import and a detection, and the work's controls found.
class LongWork : public FileWorkWindow {
protected:
    void useLongSample(int slices) {
        adoptImportedSample(makeSample(kLongSeconds), "long_set.wav", 1280);
        for (int i = 0; i < slices; ++i) {
            auto slice = std::make_shared<Slice>();
            slice->start = kLongSeconds * i / slices;
            slice->end = kLongSeconds * (i + 1) / slices;
            state.slices.push_back(slice);
        }
        announce(Change::SlicesReplaced);
        QApplication::processEvents();
    }

    // Clicks `button`, checks the busy look at once, waits for the work to end
    // (the button enabled again), and checks how long the loop went without a turn.
    void clickAndMeasure(QPushButton* button, std::chrono::milliseconds timeout = 60s) {
        watchdog.reset();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(button->isEnabled()) << "the same work could be started again";
        EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        EXPECT_TRUE(waitUntil([&] { return button->isEnabled(); }, timeout)) << "the work did not end";
        EXPECT_LE(watchdog.longestBusyGap(), kLongestBusyGap);
        EXPECT_LE(watchdog.longestGap(), kLongestWallGap);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    static QWidget* progressWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "workProgress" && w->isVisible()) return w;
        return nullptr;
    }

    LoopWatchdog watchdog;
};

TEST_F(LongWork, SavingATenMinuteProjectKeepsTheLoopTurning) {
    useLongSample(64);
    const QString path = dir.filePath("long.zip");
    dialogs->savePaths.push_back(path);
    clickAndMeasure(controls().saveBtn);
    EXPECT_TRUE(dialogs->notices.empty());
    EXPECT_EQ(QFileInfo(path).size(),
              static_cast<qint64>(buildProjectArchive(projectDocumentOf(state), *state.audioBuffer, 0).size()));
}

// Closing the window while a save is under way: the save ends whole, then the
// window closes.
TEST_F(LongWork, ClosingTheWindowDuringASaveFinishesTheSaveFirst) {
    useLongSample(8);
    const QString path = dir.filePath("closing.zip");
    dialogs->savePaths.push_back(path);
    QTest::mouseClick(controls().saveBtn, Qt::LeftButton);
    ASSERT_TRUE(anyWorkRunning());
    dialogs->yesNoAnswers.push_back(true);  // the sample's import is not saved yet
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible()) << "closed with the save under way";
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 60s)) << "did not close after the save";
    EXPECT_FALSE(anyWorkRunning());
    EXPECT_EQ(QFileInfo(path).size(),
              static_cast<qint64>(buildProjectArchive(projectDocumentOf(state), *state.audioBuffer, 0).size()));
}

TEST_F(LongWork, LoadingATenMinuteProjectKeepsTheLoopTurning) {
    // One slice: the views' rebuild for each further slice is theirs, not the load's.
    useLongSample(1);
    Project project = state;
    state = State{};
    dialogs->openPaths.push_back(writeArchive(project, "long.zip"));
    dialogs->yesNoAnswers.push_back(true);
    clickAndMeasure(controls().loadBtn);
    ASSERT_EQ(dialogs->notices, std::vector<QString>{"Project loaded successfully!"});
    EXPECT_EQ(state.audioBuffer->length(), project.audioBuffer->length());
}

// The views' rebuild after the load, at the largest slice count: the slices
// come back unfolded, into a list that held none, so every entry in view is
// made and styled afresh, and then the whole window repaints.
TEST_F(LongWork, LoadingAProjectOf2000SlicesKeepsTheLoopTurning) {
    useLongSample(2000);
    auto* list = controls().slicesList;
    const auto entriesShown = [list] { return list->findChildren<SliceEntry*>(Qt::FindDirectChildrenOnly).size(); };
    Project project = state;
    state = State{};
    announce(Change::SampleReplaced);
    ASSERT_EQ(entriesShown(), 0);
    dialogs->openPaths.push_back(writeArchive(project, "many.zip"));
    dialogs->yesNoAnswers.push_back(true);
    clickAndMeasure(controls().loadBtn);
    ASSERT_EQ(dialogs->notices, std::vector<QString>{"Project loaded successfully!"});
    EXPECT_EQ(state.slices.size(), 2000u);
    // A moment later the list shows every row in view, as asking for its
    // entries would make them.
    pumpEvents(300ms);
    const auto shown = entriesShown();
    EXPECT_GT(shown, 0);
    EXPECT_EQ(shown, static_cast<qsizetype>(window->findChild<SliceListPanel*>()->entries().size()));
}

TEST_F(LongWork, ImportingATenMinuteFileKeepsTheLoopTurning) {
    const auto sample = makeSample(kLongSeconds);
    const ByteBuffer wav =
        encodeWavFile(std::span<const float>(sample->getChannelData(0), sample->length()), static_cast<std::uint32_t>(rate));
    QFile file(dir.filePath("long.wav"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(wav.data()), static_cast<qint64>(wav.size()));
    file.close();
    dialogs->openPaths.push_back(file.fileName());
    clickAndMeasure(controls().audioFile);
    ASSERT_NE(state.audioBuffer, nullptr);
    EXPECT_EQ(state.audioBuffer->length(), sample->length());
    EXPECT_EQ(controls().fileName->text(), "long.wav");
}

TEST_F(LongWork, FinishingTheLongestRecordingKeepsTheLoopTurning) {
    // The capture file as the time limit leaves it: what STOP hands over.
    const auto sound = makeSample(std::chrono::duration<double>(MicrophoneRecorder::kTimeLimit).count());
    auto capture = std::make_shared<CaptureFile>(1);
    ASSERT_TRUE(capture->append(sound->getChannelData(0), sound->length()));
    const QString capturePath = capture->path();
    watchdog.reset();
    adoptRecording(std::move(capture), static_cast<std::uint32_t>(rate), window->width());
    EXPECT_FALSE(controls().audioFile->isEnabled()) << "an import could replace the sample meanwhile";
    EXPECT_TRUE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    ASSERT_TRUE(waitUntil([&] { return controls().audioFile->isEnabled(); }, 60s)) << "the recording never became the sample";
    EXPECT_LE(watchdog.longestBusyGap(), kLongestBusyGap);
    EXPECT_LE(watchdog.longestGap(), kLongestWallGap);
    ASSERT_NE(state.audioBuffer, nullptr);
    EXPECT_EQ(state.audioBuffer->length(), sound->length());
    EXPECT_NE(state.waveformCache, nullptr);
    EXPECT_TRUE(controls().fileName->text().startsWith("rec_")) << controls().fileName->text().toStdString();
    EXPECT_FALSE(QFile::exists(capturePath));
    EXPECT_TRUE(dialogs->notices.empty());
}

TEST_F(LongWork, ExportingManySlicesWithEffectsKeepsTheLoopTurningAndShowsProgress) {
    useLongSample(400);
    state.effects.overdrive = {60, 50, true};
    state.effects.reverb = {ReverbMode::Long, 30, true};
    dialogs->folderPaths = {dir.path()};
    bool progressSeen = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QWidget* w = progressWindow()) progressSeen = progressSeen || w->findChild<QProgressBar*>("workProgressBar");
    });
    look.start(50);
    clickAndMeasure(controls().exportBtn, 120s);
    EXPECT_TRUE(progressSeen) << "work of more than half a second showed no progress";
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.wav"}).size(), 400);
}

TEST_F(LongWork, CancelStopsAnExportBetweenFilesLeavingOnlyWholeFiles) {
    useLongSample(400);
    state.effects.reverb = {ReverbMode::Long, 30, true};
    dialogs->folderPaths = {dir.path()};
    QTest::mouseClick(controls().exportBtn, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return progressWindow() != nullptr; }, 10s)) << "no progress window";
    auto* cancel = progressWindow()->findChild<QPushButton*>("workCancel");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return controls().exportBtn->isEnabled(); }, 30s));
    const QFileInfoList written = QDir(dir.path()).entryInfoList(QDir::Files);
    EXPECT_GT(written.size(), 0);
    EXPECT_LT(written.size(), 400);
    const qint64 whole = 44 + 2 * static_cast<qint64>(std::ceil(kLongSeconds / 400 * rate));
    for (const QFileInfo& f : written) {
        EXPECT_TRUE(f.fileName().endsWith(".wav")) << f.fileName().toStdString() << ": a half-written file";
        EXPECT_NEAR(f.size(), whole, 2) << f.fileName().toStdString();
    }
    EXPECT_TRUE(dialogs->notices.empty());
}

}  // namespace
}  // namespace norv::test
