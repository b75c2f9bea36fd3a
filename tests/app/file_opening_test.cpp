// Files opened outside the dialogs: named on the command line, or dropped on
// the window. A project archive (known by its content) loads, anything else
// imports; failures show the usual notices and the program goes on.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <ctime>
#include <optional>

#include "app/command_line.h"
#include "app/file_opening.h"
#include "app/window_fixture.h"
#include "audio/engine/audio_buffer.h"
#include "editor/sample_import.h"
#include "editor/waveform/waveform_section.h"
#include "io/project_archive_format.h"
#include "io/zip_archive.h"
#include "model/state.h"
#include "support/hits_wav.h"
#include "support/scripted_dialogs.h"
#include "support/test_files.h"
#include "support/wait_until.h"

namespace norv::test {
namespace {

// Each row gives arguments with the action and files expected from them. Files come back only for
// Run: "a.wav -h" asks for help and yields none. After "--" everything is a file, even "--help",
// and a lone "-" is a file too.
TEST(CommandLineTest, ReadsHelpVersionOptionsAndFiles) {
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> arguments;
        A action;
        std::vector<std::string> files;
    } cases[] = {
        {{}, A::Run, {}},
        {{"a.wav"}, A::Run, {"a.wav"}},
        {{"a.wav", "b.zip"}, A::Run, {"a.wav", "b.zip"}},
        {{"--help"}, A::Help, {}},
        {{"a.wav", "-h"}, A::Help, {}},
        {{"--version"}, A::Version, {}},
        {{"-v", "--help"}, A::Help, {}},
        {{"--frobnicate"}, A::Error, {}},
        {{"--", "--help", "-x.wav"}, A::Run, {"--help", "-x.wav"}},
        {{"-"}, A::Run, {"-"}},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_EQ(line.action, c.action) << testing::PrintToString(c.arguments);
        EXPECT_EQ(line.files, c.files) << testing::PrintToString(c.arguments);
    }
    EXPECT_EQ(parseCommandLine({"--frobnicate"}).error, "unknown option --frobnicate");
    EXPECT_EQ(versionText(), "Norv 0.1.0\n");
}

// Gives each test a temporary folder for its files and a record of the notices shown. A test names
// files at the start of the program, waits for a visible result, then reads the controls, the
// notices and the shared state.
class FileOpeningTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running without a usable folder.
        ASSERT_TRUE(folder.isValid());
    }

    QString writeFile(const QString& name, const ByteBuffer& bytes) { return writeTestFile(folder, name, bytes); }

    // A project of one 2 s sample at 48 kHz with two slices at 97 BPM.
    ByteBuffer projectArchive() {
        // One channel of 96000 frames at 48000 per second lasts 2 s, which the window shows as
        // "2.00".
        auto sample = engine::AudioBuffer::create(1, 2 * 48000, 48000);
        // A square wave: the sign changes every 100 frames, so frames 0 to 99 are -0.5 and 100 to
        // 199 are 0.5.
        for (std::size_t i = 0; i < sample->length(); ++i) sample->getChannelData(0)[i] = (i / 100) % 2 ? 0.5f : -0.5f;
        ProjectDocument document;
        document.audioFileName = "loop.wav";
        document.bpm = 97;
        Slice first;
        first.start = 0;
        first.end = 1;
        // Copied from the first, then given its own bounds, so the two slices cover 0 to 1 s and 1
        // to 2 s without a gap.
        Slice second = first;
        second.start = 1;
        second.end = 2;
        document.slices = {first, second};
        return buildProjectArchive(document, *sample, std::time(nullptr));
    }

    MainWindow& startWith(const QStringList& files) {
        window = startNorv(nullptr, files);
        // Children report isVisible() only once their window is shown, and the tests rely on that.
        window->show();
        return *window;
    }

    // Compares whole texts, so a notice that ends in a varying cause has to be checked by its
    // beginning instead.
    bool noticeShown(const QString& text) {
        const auto& shown = dialogs->notices;
        return std::find(shown.begin(), shown.end(), text) != shown.end();
    }

    // Gives an empty text while there is no duration label, so a wait can go on polling.
    QString durationShown() const { return controls().duration ? controls().duration->text() : QString(); }

    QTemporaryDir folder;
    ScopedScriptedDialogs dialogs;
};

TEST_F(FileOpeningTest, StartingWithHitsWavShowsItsFourSecondSample) {
    startWith({writeFile("hits.wav", hitsWav())});
    // The duration text marks the end of the import; the other controls are read only after it.
    ASSERT_TRUE(waitUntil([&] { return durationShown() == "4.00"; }));
    EXPECT_EQ(controls().fileName->text(), "hits.wav");
    EXPECT_TRUE(controls().sampleInfo->isVisible());
    EXPECT_EQ(controls().sliceCount->text(), "0");
    EXPECT_TRUE(dialogs->notices.empty());
}

// The archive is stored under a .wav name and must still load as a project. The name then shown is
// "loop.wav", from the document inside, not "session.wav" from the disk.
TEST_F(FileOpeningTest, AProjectIsKnownByItsContentWhateverItsName) {
    startWith({writeFile("session.wav", projectArchive())});
    ASSERT_TRUE(waitUntil([&] { return noticeShown("Project loaded successfully!"); }));
    EXPECT_EQ(controls().fileName->text(), "loop.wav");
    EXPECT_EQ(durationShown(), "2.00");
    EXPECT_EQ(state.slices.size(), 2u);
    EXPECT_EQ(controls().find<QSpinBox>("bpmInput")->value(), 97);
}

// The file named is a request for the sample from the moment it is named:
// an import asked for while it is still being read is the newer one.
TEST_F(FileOpeningTest, AnImportAskedForWhileTheFileIsReadIsTheNewer) {
    startWith({});
    const QString project = writeFile("session.zip", projectArchive());
    // Empty until the callback runs, which tells an import still under way from one that failed.
    std::optional<bool> imported;
    // The order matters: the project is asked for first and the import second, so the import has
    // to win whichever is read sooner.
    openFiles({project}, window->width());
    loadAudioFromArrayBuffer(hitsWav(), "hits.wav", window->width(), [&](bool ok) { imported = ok; });
    ASSERT_TRUE(waitUntil([&] { return imported && !anyWorkRunning(); }));
    // The project's result must not turn up at all, so late events get another 100 ms to arrive
    // before the checks.
    pumpEvents(std::chrono::milliseconds(100));
    EXPECT_TRUE(*imported);
    EXPECT_EQ(controls().fileName->text(), "hits.wav");
    EXPECT_FALSE(noticeShown("Project loaded successfully!"));
}

TEST_F(FileOpeningTest, FailuresShowTheUsualNoticesAndTheProgramGoesOn) {
    // Only the beginning of each notice is given, as the cause that follows it can differ.
    const struct {
        QString path;
        QString notice;
    } cases[] = {
        {writeFile("noise.wav", ByteBuffer(5000, 0x5a)), "Could not import \"noise.wav\": "},
        {folder.filePath("missing.wav"), "Erro ao abrir o ficheiro: "},
        {folder.path(), "Erro ao abrir o ficheiro: "},
        // A ZIP archive without "project.json" is no project: it is offered to the importer.
        {writeFile("other.zip", writeStoredZip({{"a.txt", {}}}, 0)), "Could not import \"other.zip\": "},
    };
    for (const auto& c : cases) {
        // The record outlives each window, and a notice left from the row before would end the
        // wait below at once.
        dialogs->notices.clear();
        startWith({c.path});
        ASSERT_TRUE(waitUntil([&] { return !dialogs->notices.empty(); })) << c.path.toStdString();
        EXPECT_TRUE(dialogs->notices.front().startsWith(c.notice)) << dialogs->notices.front().toStdString();
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(controls().sampleInfo->isVisible());
        // Drops this window before the next row makes its own. The assignment in startWith would
        // release the old one only after the new one had started.
        window.reset();
    }
}

TEST_F(FileOpeningTest, OfSeveralFilesTheFirstOpensAndTheOthersAreNamed) {
    const QString first = writeFile("hits.wav", hitsWav());
    startWith({first, folder.filePath("b.wav"), "/elsewhere/c.zip"});
    ASSERT_TRUE(waitUntil([&] { return durationShown() == "4.00"; }));
    // Comparing the whole list shows that this is the only notice: b.wav was never written, yet no
    // error about it appears. Files are named without their folders, so "/elsewhere/c.zip" becomes
    // "c.zip".
    EXPECT_EQ(dialogs->notices, std::vector<QString>{"Only one file is opened at a time. Not opened: b.wav, c.zip"});
}

// A drag as the platform delivers it: to the widget under the pointer that
// takes drops, or the nearest of its parents that does.
class FileDropTest : public FileOpeningTest {
protected:
    void SetUp() override {
        FileOpeningTest::SetUp();
        start();
    }

    // Climbs from the widget through its parents and gives null when none of them takes drops.
    QWidget* dropTargetAt(QWidget* over) {
        while (over && !over->acceptDrops()) over = over->parentWidget();
        return over;
    }

    // The drag events keep only a pointer to this data, so the caller must hold it until the last
    // event has been sent.
    std::unique_ptr<QMimeData> urls(const QList<QUrl>& list) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        data->setText(list.isEmpty() ? QString() : list.front().toString());
        return data;
    }

    // Enters over `over` and returns whether the drag was accepted.
    bool enter(QWidget* over, const QMimeData* data) {
        QWidget* target = dropTargetAt(over);
        if (!target) return false;
        // An event's position is relative to the widget that receives it, so the centre of `over`
        // is mapped into the target.
        const QPoint at = over->mapTo(target, over->rect().center());
        QDragEnterEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        // sendEvent returns after the handlers have run, so the flag is already their answer.
        return event.isAccepted();
    }

    // Needs a drop target at or above `over`, as a drag that entered there has.
    void leave(QWidget* over) {
        QDragLeaveEvent event;
        QApplication::sendEvent(dropTargetAt(over), &event);
    }

    bool drop(QWidget* over, const QMimeData* data) {
        QWidget* target = dropTargetAt(over);
        const QPoint at = over->mapTo(target, over->rect().center());
        QDropEvent event(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    WaveformSection* waveform() { return window->findChild<WaveformSection*>(); }
};

// Goes through two drags. The first hovers over a label elsewhere in the window and leaves again;
// the second ends in a drop. Both must light the waveform area and clear it afterwards.
TEST_F(FileDropTest, ADroppedWavImportsAndTheAreaIsHighlightedWhileItHovers) {
    const auto data = urls({QUrl::fromLocalFile(writeFile("hits.wav", hitsWav()))});
    QWidget* over = controls().sliceCount;  // anywhere on the window
    ASSERT_TRUE(enter(over, data.get()));
    EXPECT_TRUE(waveform()->dropHighlighted());
    leave(over);
    EXPECT_FALSE(waveform()->dropHighlighted());

    ASSERT_TRUE(enter(controls().waveform, data.get()));
    EXPECT_TRUE(waveform()->dropHighlighted());
    EXPECT_TRUE(drop(controls().waveform, data.get()));
    // No leave event follows a drop, so the drop itself has to clear the highlight.
    EXPECT_FALSE(waveform()->dropHighlighted());
    ASSERT_TRUE(waitUntil([&] { return durationShown() == "4.00"; }));
    EXPECT_EQ(controls().fileName->text(), "hits.wav");
}

TEST_F(FileDropTest, ADroppedProjectLoads) {
    const auto data = urls({QUrl::fromLocalFile(writeFile("project.zip", projectArchive()))});
    ASSERT_TRUE(enter(controls().detectBtn, data.get()));
    EXPECT_TRUE(drop(controls().detectBtn, data.get()));
    ASSERT_TRUE(waitUntil([&] { return noticeShown("Project loaded successfully!"); }));
    EXPECT_EQ(state.slices.size(), 2u);
}

// One URL is local but names a folder, the other names a .wav file but is not local. Either reason
// is enough for a refusal.
TEST_F(FileDropTest, AFolderOrAWebAddressIsRefusedAndItsDropDoesNothing) {
    for (const QUrl& url : {QUrl::fromLocalFile(folder.path()), QUrl("https://example.org/hits.wav")}) {
        const auto data = urls({url});
        EXPECT_FALSE(enter(controls().waveform, data.get())) << url.toString().toStdString();
        EXPECT_FALSE(waveform()->dropHighlighted());
        // Sent although the enter was refused; the drop has to be turned down as well.
        EXPECT_FALSE(drop(controls().waveform, data.get()));
    }
    // With no result to wait for, events run for 200 ms so that a late import or notice would show
    // in the checks.
    pumpEvents(std::chrono::milliseconds(200));
    EXPECT_TRUE(dialogs->notices.empty());
    EXPECT_FALSE(state.audioBuffer);
}

}  // namespace
}  // namespace norv::test
